// Integer keys: the radix sort the contact and time stamp columns share, and the time stamp column's keys.
#include "single_entries/search_sort/FreshMemory.h"
#include "single_entries/search_sort/SortOrder.h"

#include <algorithm>

namespace SearchSort {

// 16 bits at a time, a pass skipped where every key has the same digit.
std::vector<uint32_t> RadixOrder(std::vector<uint64_t>& items, const Stop& stop) {
    std::vector<uint64_t> buffer;
    ResizeFresh(buffer, items.size());
    std::vector<size_t> counts(65537);
    for (int shift = 32; shift < 64; shift += 16) {
        stop.Check();
        std::fill(counts.begin(), counts.end(), 0);
        for (uint64_t item : items)
            ++counts[((item >> shift) & 0xffff) + 1];
        if (std::find(counts.begin(), counts.end(), items.size()) != counts.end())
            continue; // every key has the same digit here
        for (size_t d = 0; d < 65536; ++d)
            counts[d + 1] += counts[d];
        for (uint64_t item : items)
            buffer[counts[(item >> shift) & 0xffff]++] = item;
        items.swap(buffer);
    }
    stop.Check();
    std::vector<uint32_t> order;
    ResizeFresh(order, items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = uint32_t(items[i]);
    return order;
}

std::vector<uint32_t> TimestampOrder(const Sequence& seq, bool descending, const Stop& stop) {
    std::vector<uint64_t> items;
    ResizeFresh(items, seq.size);
    for (size_t i = 0; i < seq.size; ++i) {
        stop.Every(i);
        uint32_t key = uint32_t(seq[i].timestamp) ^ 0x80000000u; // signed order as unsigned
        if (descending)
            key = ~key;
        items[i] = (uint64_t(key) << 32) | i;
    }
    return RadixOrder(items, stop);
}

} // namespace SearchSort
