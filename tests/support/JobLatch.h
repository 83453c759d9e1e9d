#pragma once

#include "platform/JobRunner.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

// The runner's test seam: the next job started by any runner calls the hook on its thread as its work starts (done
// -1) and at each report of progress. What it throws is the job's failure; a hook that waits holds the job there.
struct JobHooks {
    static void HookNextJob(std::function<void(const JobContext&, qint64 done)> hook) {
        JobRunner::NextHook() = std::move(hook);
    }
};

// Holds the next job started (by any runner) at a point of the test's choosing: at its first report of at least
// `atDone` units of progress (-1: as its work starts) it waits until the test releases it or the job is asked to
// stop. So a test sees a job still running without counting on the machine being slow enough.
class JobLatch {
public:
    explicit JobLatch(qint64 atDone = -1) : state(std::make_shared<State>()) {
        JobHooks::HookNextJob([state = state, atDone](const JobContext& job, qint64 done) {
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
        JobHooks::HookNextJob(nullptr);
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
    JobHooks::HookNextJob([atDone](const JobContext&, qint64 done) {
        if (done >= atDone)
            throw std::bad_alloc();
    });
}
