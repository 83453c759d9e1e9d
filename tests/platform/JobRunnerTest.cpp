#include "platform/JobRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Runs the interface thread's events until `done`; false after a minute (a fault, never a slow machine).
bool RunEventsUntil(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RunEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    RunEventsUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

// Works until it is released or stopped; after a minute it gives up, so that a runner that joins it too early
// fails a test instead of hanging it.
struct HeldJob {
    std::atomic<bool> release{false};
    std::function<void(JobContext&)> Work() {
        return [this](JobContext& job) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!job.Stopped() && !release.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
};

// What finished saw: how often it ran, with which stopped, on which thread.
struct Finishes {
    int count = 0;
    bool stopped = false;
    bool onInterfaceThread = false;
    std::function<void(bool)> Handler() {
        return [this](bool wasStopped) {
            ++count;
            stopped = wasStopped;
            onInterfaceThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

TEST(JobRunner, FinishedGetsTheResultOnTheInterfaceThread) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "completed");
        JobRunner runner;
        HeldJob held;
        auto result = std::make_shared<std::vector<int>>();
        std::vector<std::string> order;
        std::thread::id jobThread;
        QObject::connect(&runner, &JobRunner::started, [&] { order.push_back("started"); });
        QObject::connect(&runner, &JobRunner::ended, [&] { order.push_back("ended"); });

        ASSERT_TRUE(runner.Start(
            "Deleting 3 messages…",
            [&held, result, &jobThread](JobContext& job) {
                jobThread = std::this_thread::get_id();
                result->assign({1, 2, 3});
                held.Work()(job);
            },
            [&, result](bool stopped) {
                order.push_back(stopped ? "finished stopped" : "finished");
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                EXPECT_NE(jobThread, std::this_thread::get_id());
                EXPECT_EQ(*result, (std::vector<int>{1, 2, 3}));
                EXPECT_EQ(result.use_count(), 2) << "work's captures are gone before finished runs";
            }));
        EXPECT_TRUE(runner.Running());
        EXPECT_EQ(runner.Description(), "Deleting 3 messages…");
        EXPECT_FALSE(runner.Start(
            "another", [](JobContext&) {}, [](bool) {}))
            << "one job at a time";

        if (cancel)
            runner.Cancel();
        else
            held.release = true;
        ASSERT_TRUE(RunEventsUntil([&] { return !runner.Running(); }));
        EXPECT_EQ(order, (std::vector<std::string>{"started", cancel ? "finished stopped" : "finished", "ended"}));
        EXPECT_EQ(runner.CancelAsked(), cancel);

        // The runner takes the next job once the last one has ended.
        Finishes next;
        ASSERT_TRUE(runner.Start(
            "next", [](JobContext&) {}, next.Handler()));
        ASSERT_TRUE(RunEventsUntil([&] { return next.count == 1; }));
        EXPECT_TRUE(next.onInterfaceThread);
        EXPECT_FALSE(next.stopped);
    }
}

TEST(JobRunner, ProgressAndWaitingAreReadable) {
    JobRunner runner;
    EXPECT_EQ(runner.DoneUnits(), 0);
    EXPECT_FALSE(runner.Waiting());
    HeldJob held;
    ASSERT_TRUE(runner.Start(
        "Exporting…",
        [&held](JobContext& job) {
            job.Progress(40, 100);
            job.WaitingFlag().store(true);
            held.Work()(job);
        },
        [](bool) {}));
    ASSERT_TRUE(RunEventsUntil([&] { return runner.Waiting(); }));
    EXPECT_EQ(runner.DoneUnits(), 40);
    EXPECT_EQ(runner.TotalUnits(), 100);
    EXPECT_FALSE(runner.CancelAsked());
    RunEventsFor(30);
    EXPECT_GE(runner.ElapsedMs(), 30);
    held.release = true;
    runner.Wait();
    EXPECT_FALSE(runner.Running());
    EXPECT_FALSE(runner.Waiting()) << "an ended job waits for nothing";
    EXPECT_EQ(runner.DoneUnits(), 40) << "the last figures stay readable";
}

// Wait and CancelAndWait finish the job at once; its completion, still queued, must then neither finish it a
// second time nor finish the job started after it.
TEST(JobRunner, FinishingAtOnceLeavesTheQueuedCompletionWithoutEffect) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "CancelAndWait" : "Wait");
        JobRunner runner;
        int ended = 0;
        QObject::connect(&runner, &JobRunner::ended, [&] { ++ended; });
        Finishes first;
        HeldJob held;
        ASSERT_TRUE(runner.Start(
            "first", cancel ? held.Work() : [](JobContext&) {}, first.Handler()));
        if (cancel)
            runner.CancelAndWait();
        else
            runner.Wait();
        EXPECT_EQ(first.count, 1);
        EXPECT_EQ(first.stopped, cancel);
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(runner.Running());

        Finishes second;
        HeldJob secondHeld;
        ASSERT_TRUE(runner.Start("second", secondHeld.Work(), second.Handler()));
        // The first job's completion was queued before Wait returned: delivered here.
        QCoreApplication::sendPostedEvents(&runner);
        EXPECT_EQ(first.count, 1);
        EXPECT_EQ(second.count, 0);
        EXPECT_TRUE(runner.Running());
        EXPECT_EQ(ended, 1);
        runner.Cancel();
        ASSERT_TRUE(RunEventsUntil([&] { return second.count == 1; }));
        EXPECT_TRUE(second.stopped);
        RunEventsFor(50);
        EXPECT_EQ(second.count, 1);
        EXPECT_EQ(ended, 2);
    }
}

TEST(JobRunner, FinishedMayStartTheNextJob) {
    JobRunner runner;
    std::vector<std::string> order;
    QObject::connect(&runner, &JobRunner::started, [&] { order.push_back("started"); });
    QObject::connect(&runner, &JobRunner::ended, [&] { order.push_back("ended"); });
    Finishes second;
    ASSERT_TRUE(runner.Start(
        "first", [](JobContext&) {},
        [&](bool) {
            EXPECT_FALSE(runner.Running());
            EXPECT_TRUE(runner.Start(
                "second", [](JobContext&) {}, second.Handler()));
        }));
    ASSERT_TRUE(RunEventsUntil([&] { return second.count == 1; }));
    EXPECT_EQ(order, (std::vector<std::string>{"started", "started", "ended", "ended"}));
}

TEST(JobRunner, DestroyingTheRunnerStopsTheJobWithoutFinishing) {
    Finishes finishes;
    std::atomic<bool> sawStop{false};
    {
        JobRunner runner;
        ASSERT_TRUE(runner.Start(
            "held",
            [&sawStop](JobContext& job) {
                while (!job.Stopped())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                sawStop = true;
            },
            finishes.Handler()));
    }
    EXPECT_TRUE(sawStop);
    RunEventsFor(50);
    EXPECT_EQ(finishes.count, 0);
}

} // namespace

namespace {

// A window that closes waits for its job only so long: a job still at work (a long rollback) is left to end on its
// own, and finished runs when it does.
TEST(JobRunner, CancelWithinADeadline) {
    JobRunner runner;
    Finishes quick;
    HeldJob held;
    ASSERT_TRUE(runner.Start("stops at once", held.Work(), quick.Handler()));
    EXPECT_TRUE(runner.CancelAndWaitFor(60000));
    EXPECT_EQ(quick.count, 1);
    EXPECT_TRUE(quick.stopped);

    Finishes slow;
    std::atomic<bool> release{false};
    ASSERT_TRUE(runner.Start(
        "ignores the stop",
        [&release](JobContext&) {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        slow.Handler()));
    // The job ends only once released, after the call: returning at all shows the deadline ended the wait.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runner.CancelAndWaitFor(100));
    EXPECT_GE(clock.elapsed(), 99) << "the deadline was waited for (to the millisecond the clocks round to)";
    EXPECT_TRUE(runner.Running());
    EXPECT_EQ(slow.count, 0);
    release = true;
    ASSERT_TRUE(RunEventsUntil([&] { return slow.count == 1; }));
    EXPECT_TRUE(slow.stopped);
}

} // namespace
