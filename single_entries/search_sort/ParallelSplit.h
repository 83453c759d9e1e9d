// Work split between the two cores, for the sort and the search scan.
#pragma once

#include <cstddef>
#include <exception>
#include <thread>

namespace SearchSort {

// Runs first here and second on another thread; an exception of either is thrown here once both have ended.
template <class First, class Second> void BothAtOnce(First&& first, Second&& second) {
    std::exception_ptr secondError;
    std::thread thread([&] {
        try {
            second();
        } catch (...) {
            secondError = std::current_exception();
        }
    });
    try {
        first();
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (secondError)
        std::rethrow_exception(secondError);
}

// work(half, begin, end) over [0, size): half 0 from 0 to size / 2 here, half 1 the rest on another thread. Below
// `atLeast` items a second thread costs more than it saves, and half 0 takes everything alone.
template <class Work> void ForHalves(size_t size, size_t atLeast, Work&& work) {
    if (size < atLeast) {
        work(0, size_t(0), size);
        return;
    }
    const size_t middle = size / 2;
    BothAtOnce([&] { work(0, size_t(0), middle); }, [&] { work(1, middle, size); });
}

} // namespace SearchSort
