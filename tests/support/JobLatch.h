#pragma once

#include "platform/JobRunner.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

// Holds the next job started (by any runner) at a point of the test's choosing: at its first report of at least
// `atDone` units of progress (-1: as its work starts) it waits until the test releases it or the job is asked to
// stop. So a test sees a job still running without counting on the machine being slow enough.
class JobLatch {
public:
    explicit JobLatch(qint64 atDone = -1) : state(std::make_shared<State>()) {
        JobRunner::HookNextJob([state = state, atDone](const JobContext& job, qint64 done) {
            if (done < atDone || state->reached.load())
                return;
            state->reached.store(true);
            while (!state->released.load() && !job.Stopped())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    ~JobLatch() {
        Release();
        // Not left for a later test's job when this one never started.
        JobRunner::HookNextJob(nullptr);
    }
    JobLatch(const JobLatch&) = delete;
    JobLatch& operator=(const JobLatch&) = delete;

    // The job waits at the latch now.
    bool Reached() const { return state->reached.load(); }
    void Release() { state->released.store(true); }

private:
    struct State {
        std::atomic<bool> reached{false};
        std::atomic<bool> released{false};
    };
    std::shared_ptr<State> state;
};

// Makes the next job started fail as memory running out would, at its first report of at least `atDone` units of
// progress (-1: as its work starts).
inline void FailNextJobWithoutMemory(qint64 atDone = -1) {
    JobRunner::HookNextJob([atDone](const JobContext&, qint64 done) {
        if (done >= atDone)
            throw std::bad_alloc();
    });
}
