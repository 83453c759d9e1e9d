// The contact name columns: each contact's text ranked once by the collator, the records then sorted by rank.
#include "single_entries/search_sort/FreshMemory.h"
#include "single_entries/search_sort/SortOrder.h"

#include <QCollator>
#include <algorithm>
#include <unordered_map>
#include <utility>

namespace SearchSort {

namespace {

// Collation ranks of the contact texts a column uses: there are few contacts, so each text is compared once here and
// the records are then sorted by integer rank.
class ContactRanks {
public:
    static constexpr uint32_t kMissing = 0xffffffffu;

    ContactRanks(const ContactCache& contacts, bool displayName, const QCollator& collator) {
        std::vector<std::pair<const QString*, int>> texts;
        texts.reserve(contacts.size() + 1);
        static const QString kEmpty;
        texts.emplace_back(&kEmpty, -1); // no partner entry sorts as the empty text
        int largest = -1;
        for (const auto& [position, contact] : contacts) {
            texts.emplace_back(displayName ? &contact.displayName : &contact.name, position);
            largest = std::max(largest, position);
        }
        std::sort(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
            const int c = collator.compare(*a.first, *b.first);
            return c != 0 ? c < 0 : a.second < b.second;
        });
        if (largest >= 0 && largest < (1 << 24))
            table.assign(size_t(largest) + 1, kMissing);
        uint32_t rank = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i > 0 && collator.compare(*texts[i - 1].first, *texts[i].first) != 0)
                ++rank;
            const int position = texts[i].second;
            if (position == -1 && texts[i].first == &kEmpty)
                emptyRank = rank;
            else if (position >= 0 && size_t(position) < table.size())
                table[size_t(position)] = rank;
            else
                others.emplace(position, rank);
        }
        rankCount = rank + 1;
    }

    // Rank of the contact entry at this position, kMissing without one.
    uint32_t Of(int position) const {
        if (position >= 0 && size_t(position) < table.size())
            return table[size_t(position)];
        if (position == -1)
            return kMissing;
        const auto it = others.find(position);
        return it == others.end() ? kMissing : it->second;
    }

    uint32_t emptyRank = 0;
    uint32_t rankCount = 0;

private:
    std::vector<uint32_t> table;
    std::unordered_map<int, uint32_t> others;
};

} // namespace

std::vector<uint32_t> ContactOrder(const Sequence& seq, const ContactCache& contacts, int column, bool descending,
                                   const QLocale& locale, const Stop& stop) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const ContactRanks ranks(contacts, column != 1, collator);
    std::vector<uint64_t> items;
    ResizeFresh(items, seq.size);
    for (size_t i = 0; i < seq.size; ++i) {
        stop.Every(i);
        const MessageData& record = seq[i];
        uint32_t rank = ranks.Of(column == 3 ? record.partnerContact : record.authorContact);
        uint32_t key;
        if (rank == ContactRanks::kMissing && column != 3) {
            key = ranks.rankCount; // without an author entry: after all others, either way
        } else {
            if (rank == ContactRanks::kMissing)
                rank = ranks.emptyRank;
            key = descending ? ranks.rankCount - 1 - rank : rank;
        }
        items[i] = (uint64_t(key) << 32) | i;
    }
    return RadixOrder(items, stop);
}

} // namespace SearchSort
