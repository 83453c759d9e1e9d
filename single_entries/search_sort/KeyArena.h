// The bytes of many collation keys back to back, in one growing buffer.
#pragma once

#include "single_entries/search_sort/FreshMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace SearchSort {

// Room() hands out writable space without clearing it; Commit() keeps what was used.
class KeyArena {
public:
    uint8_t* Room(size_t bytes) {
        if (used + bytes > room.size()) {
            std::vector<uint8_t> larger;
            ResizeFresh(larger, std::max(room.size() * 2, used + bytes));
            std::copy(room.begin(), room.begin() + std::ptrdiff_t(used), larger.begin());
            room.swap(larger);
        }
        return room.data() + used;
    }
    void Commit(size_t bytes) { used += bytes; }
    void Reserve(size_t bytes) {
        if (bytes > room.size())
            ResizeFresh(room, bytes);
    }
    size_t size() const { return used; }
    const uint8_t* data() const { return room.data(); }

private:
    std::vector<uint8_t> room;
    size_t used = 0;
};

} // namespace SearchSort
