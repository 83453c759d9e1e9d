#pragma once

#include <atomic>

// Whether the work was asked to stop; a null flag never asks.
inline bool Stopping(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}
