#pragma once

#include "platform/JobRunner.h"

#include <atomic>
#include <functional>

// What work that takes an optional stop flag and progress callback is handed when it runs as a job, or outside one
// (context null: never stopped, nothing reported).
inline const std::atomic<bool>* StopFlagOf(JobContext* context) {
    return context != nullptr ? &context->StopFlag() : nullptr;
}

inline std::function<void(qint64 done, qint64 total)> ProgressTo(JobContext* context) {
    if (context == nullptr)
        return {};
    return [context](qint64 done, qint64 total) { context->Progress(done, total); };
}
