// The message-text sort by collation keys: every text's key made and the keys sorted, on both cores.
#pragma once

#include "single_entries/search_sort/FreshMemory.h"
#include "single_entries/search_sort/KeyArena.h"
#include "single_entries/search_sort/ParallelSplit.h"
#include "single_entries/search_sort/SortOrder.h"

#include <algorithm>
#include <cstring>

namespace SearchSort {

// Below this many items a second thread costs more than it saves.
constexpr size_t kSortOnTwoCoresFrom = 50000;

// One item with the first 16 bytes of its collation key (big-endian, zero-padded) and the whole key for ties.
struct TextEntry {
    uint64_t head0 = 0;
    uint64_t head1 = 0;
    const uint8_t* key = nullptr;
    uint32_t keyLength = 0;
    uint32_t position = 0;
};

// Sorts by key, ties by position; large sets as two halves at once, then merged.
void SortEntries(std::vector<TextEntry>& entries, bool descending, const Stop& stop);

// Builds every item's key on both cores (makeKeyer() gives each core its own key maker), sorts by key and returns the
// positions in their new order. The keys are freed on return.
template <class MakeKeyer>
std::vector<uint32_t> KeyedTextOrder(const Sequence& seq, bool descending, MakeKeyer makeKeyer, const Stop& stop) {
    std::vector<TextEntry> entries;
    ResizeFresh(entries, seq.size);
    KeyArena arenas[2];
    ForHalves(seq.size, kSortOnTwoCoresFrom, [&](int half, size_t begin, size_t end) {
        KeyArena& arena = arenas[half];
        arena.Reserve((end - begin) * 64);
        auto keyer = makeKeyer();
        std::vector<size_t> offsets(end - begin);
        for (size_t i = begin; i < end; ++i) {
            stop.Every(i - begin);
            offsets[i - begin] = arena.size();
            entries[i].keyLength = keyer(seq[i].body, arena);
            entries[i].position = uint32_t(i);
        }
        for (size_t i = begin; i < end; ++i) {
            TextEntry& entry = entries[i];
            entry.key = arena.data() + offsets[i - begin];
            uint8_t head[16] = {};
            std::memcpy(head, entry.key, std::min<size_t>(16, entry.keyLength));
            for (int b = 0; b < 8; ++b) {
                entry.head0 = (entry.head0 << 8) | head[b];
                entry.head1 = (entry.head1 << 8) | head[8 + b];
            }
        }
    });
    stop.Check();
    SortEntries(entries, descending, stop);
    std::vector<uint32_t> order;
    ResizeFresh(order, entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].position;
    return order;
}

} // namespace SearchSort
