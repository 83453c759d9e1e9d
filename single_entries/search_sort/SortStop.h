// How a sort notices its stop flag: checks between phases, every so many items and every so many comparisons.
#pragma once

#include <atomic>
#include <cstddef>

namespace SearchSort {

// Thrown at a check point once the stop flag is set; caught where the sort began, which then leaves its input alone.
struct SortStopped {};

// The stop flag of one sort, looked at between phases, every so many items of a loop and every so many comparisons.
class Stop {
public:
    explicit Stop(const std::atomic<bool>* flag) : flag(flag) {}
    void Check() const {
        if (flag && flag->load(std::memory_order_relaxed))
            throw SortStopped();
    }
    void Every(size_t i) const {
        if ((i & 1023) == 0)
            Check();
    }

private:
    const std::atomic<bool>* flag;
};

// The comparison less that looks at the stop flag every 4096 calls. Each copy the sort makes counts for itself, in
// a register: a shared counter would cost every comparison a store (and two cores sharing one, far more).
template <class Less> class StoppableLess {
public:
    StoppableLess(const Less& less, const Stop& stop) : less(&less), stop(&stop) {}
    template <class A, class B> bool operator()(const A& a, const B& b) {
        if ((++calls & 4095) == 0)
            stop->Check();
        return (*less)(a, b);
    }

private:
    const Less* less;
    const Stop* stop;
    size_t calls = 0;
};

template <class Less> StoppableLess<Less> Stoppable(const Less& less, const Stop& stop) {
    return StoppableLess<Less>(less, stop);
}

} // namespace SearchSort
