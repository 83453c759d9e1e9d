// What the sort of each column works on and gives back: the new order of a sequence of records.
#pragma once

#include "single_entries/MessageData.h"
#include "single_entries/search_sort/SortStop.h"

#include <QLocale>
#include <cstdint>
#include <vector>

namespace SearchSort {

// The sequence being sorted: the records that the first size entries of a view stand for.
struct Sequence {
    const std::vector<MessageData>& records;
    const int* view;
    size_t size;
    const MessageData& operator[](size_t i) const { return records[size_t(view[i])]; }
};

// Each gives order, where order[i] is the position in seq of the item that goes to position i. Items with equal keys
// keep their order. They end by SortStopped once stop is set.

// Column 4, the time stamp.
std::vector<uint32_t> TimestampOrder(const Sequence& seq, bool descending, const Stop& stop);
// Columns 1 to 3, the contact names.
std::vector<uint32_t> ContactOrder(const Sequence& seq, const ContactCache& contacts, int column, bool descending,
                                   const QLocale& locale, const Stop& stop);
// Column 0, the message text.
std::vector<uint32_t> TextOrder(const Sequence& seq, bool descending, const QLocale& locale, const Stop& stop);

// Stable LSD radix sort of (key << 32 | position) by key; returns the positions in their new order.
std::vector<uint32_t> RadixOrder(std::vector<uint64_t>& items, const Stop& stop);

} // namespace SearchSort
