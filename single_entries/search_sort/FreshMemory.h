// Scratch vectors for large sorts, on huge pages where the system offers them.
#pragma once

#include <cstddef>
#include <vector>

namespace SearchSort {

// Asks the system to back [data, data + bytes) with huge pages where it can; does nothing elsewhere.
void AdviseHugePages(const void* data, size_t bytes);

// Room for n elements in a scratch vector. Each fresh 4 KiB page of a large buffer costs a fault on first touch, which
// adds up to more than the sort itself for tens of megabytes; huge pages, where the system offers them, take 512 at a
// time.
template <class T> void ReserveFresh(std::vector<T>& v, size_t n) {
    v.reserve(n);
    AdviseHugePages(v.data(), n * sizeof(T));
}

template <class T> void ResizeFresh(std::vector<T>& v, size_t n) {
    ReserveFresh(v, n);
    v.resize(n);
}

} // namespace SearchSort
