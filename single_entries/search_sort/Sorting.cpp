// The public sort call: the column's order worked out, then applied to the view.
#include "single_entries/search_sort/Sorting.h"

#include "single_entries/search_sort/SortOrder.h"

#include <algorithm>

using namespace SearchSort;

namespace {

// order[i] is the position of the item that goes to position i; an empty order means a column without a sort.
std::vector<uint32_t> OrderFor(const Sequence& seq, const ContactCache& contacts, int column, bool descending,
                               const QLocale& locale, const Stop& stop) {
    switch (column) {
    case 0:
        return TextOrder(seq, descending, locale, stop);
    case 1:
    case 2:
    case 3:
        return ContactOrder(seq, contacts, column, descending, locale, stop);
    case 4:
        return TimestampOrder(seq, descending, stop);
    default:
        return {};
    }
}

} // namespace

QLocale SortLocale() {
    return QLocale::system().collation();
}

bool SortView(std::vector<int>& viewIndex, int count, const std::vector<MessageData>& records,
              const ContactCache& contacts, int column, bool descending, const QLocale& locale,
              const std::atomic<bool>* stop) {
    if (column < 0 || column > 4)
        return true;
    const size_t size = std::min(size_t(std::max(count, 0)), viewIndex.size());
    if (size < 2)
        return true;
    // A view entry outside records would make every key lookup unsafe: leave such a view alone.
    if (std::any_of(viewIndex.begin(), viewIndex.begin() + std::ptrdiff_t(size),
                    [&](int p) { return p < 0 || size_t(p) >= records.size(); }))
        return true;
    std::vector<uint32_t> order;
    try {
        order = OrderFor(Sequence{records, viewIndex.data(), size}, contacts, column, descending, locale, Stop(stop));
    } catch (const SortStopped&) {
        return false;
    }
    const std::vector<int> before(viewIndex.begin(), viewIndex.begin() + std::ptrdiff_t(size));
    for (size_t i = 0; i < size; ++i)
        viewIndex[i] = before[order[i]];
    return true;
}
