// The sort of message-text entries by their collation keys, on both cores for large sets.
#include "single_entries/search_sort/KeyedTextOrder.h"

namespace SearchSort {

namespace {

// Keys compare as byte strings, a shorter key before a longer one that begins with it.
inline int CompareKeys(const TextEntry& a, const TextEntry& b) {
    const int c = std::memcmp(a.key, b.key, std::min(a.keyLength, b.keyLength));
    if (c != 0)
        return c;
    return a.keyLength == b.keyLength ? 0 : (a.keyLength < b.keyLength ? -1 : 1);
}

} // namespace

void SortEntries(std::vector<TextEntry>& entries, bool descending, const Stop& stop) {
    // Keys first, then the position: a total order, so the two sorted halves merge into the one possible result.
    auto less = [descending](const TextEntry& a, const TextEntry& b) {
        int c = 0;
        if (a.head0 != b.head0)
            c = a.head0 < b.head0 ? -1 : 1;
        else if (a.head1 != b.head1)
            c = a.head1 < b.head1 ? -1 : 1;
        else
            c = CompareKeys(a, b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.position < b.position;
    };
    if (entries.size() < kSortOnTwoCoresFrom) {
        std::sort(entries.begin(), entries.end(), Stoppable(less, stop));
        return;
    }
    const auto middle = entries.begin() + std::ptrdiff_t(entries.size() / 2);
    BothAtOnce([&] { std::sort(entries.begin(), middle, Stoppable(less, stop)); },
               [&] { std::sort(middle, entries.end(), Stoppable(less, stop)); });
    std::vector<TextEntry> merged;
    ResizeFresh(merged, entries.size());
    std::merge(entries.begin(), middle, middle, entries.end(), merged.begin(), Stoppable(less, stop));
    entries.swap(merged);
}

} // namespace SearchSort
