#include "store/DatabaseClasses.h"
#include "store/Statements.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// False after a minute: a fault, never a slow machine.
bool PollUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class BusyWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteMessagesDb(path, {{1, "john", "me", "#john/$me;1", 1000}, {2, "me", "john", "", 2000}});
        holder.Open(path);
    }

    // Another program's connection: `begin immediate` makes a transaction's start wait, an open read its commit.
    void HoldWriteLock() { ASSERT_EQ(holder.ExecuteCommand(Statements::kBeginImmediate), 0); }
    void ReleaseWriteLock() { ASSERT_EQ(holder.ExecuteCommand(Statements::kRollbackTransaction), 0); }
    Query HoldReadLock() { return holder.OpenQuery("select id from Messages"); }

    static qint64 TimedMs(const std::function<void()>& action) {
        QElapsedTimer clock;
        clock.start();
        action();
        return clock.elapsed();
    }

    TempDir dir;
    QString path = dir.file("main.db");
    Database holder;
};

// While the deleting connection waits, its flag says so; the wait ends on a stop request or once the lock is free,
// and the flag turns back. The busy time-out is far longer than the test runs: nothing else can end the wait.
TEST_F(BusyWaitTest, AWaitIsReportedUntilItEnds) {
    for (bool stopIt : {true, false}) {
        SCOPED_TRACE(stopIt ? "stop request" : "lock released");
        HoldWriteLock();
        std::atomic<bool> stop{false};
        std::atomic<bool> waiting{false};
        std::atomic<int> result{-1};
        std::thread deleter([&] {
            Database db;
            db.ApplyBusyTimeout(600000);
            db.StopWhen(&stop);
            db.ReportWaitingTo(&waiting);
            db.Open(path);
            result = db.ExecuteCommand(Statements::kBeginImmediate);
            if (result == 0)
                db.ExecuteCommand(Statements::kRollbackTransaction);
        });
        EXPECT_TRUE(PollUntil([&] { return waiting.load(); }));
        Sleep(50);
        EXPECT_TRUE(waiting) << "still waiting";
        EXPECT_EQ(result, -1);

        if (stopIt)
            stop = true;
        else
            ReleaseWriteLock();
        deleter.join();
        EXPECT_EQ(result, stopIt ? 5 : 0);
        EXPECT_FALSE(waiting);
        if (stopIt)
            ReleaseWriteLock();
    }
}

// The busy time-out bounds the whole operation: a transaction whose start used it up gets no second one for its
// commit, with or without a stop flag. A new Open starts a new budget. Long enough that a busy machine's delays
// cannot pass for a second wait.
TEST_F(BusyWaitTest, StatementsShareOneBudget) {
    constexpr int kWaitMs = 3000;
    for (bool withStopFlag : {false, true}) {
        SCOPED_TRACE(withStopFlag ? "stop flag" : "no stop flag");
        const std::atomic<bool> stop{false};
        Database db;
        db.ApplyBusyTimeout(kWaitMs);
        if (withStopFlag)
            db.StopWhen(&stop);
        db.Open(path);

        HoldWriteLock();
        const qint64 firstWaitMs = TimedMs([&] { EXPECT_EQ(db.ExecuteCommand(Statements::kBeginImmediate), 5); });
        EXPECT_GE(firstWaitMs, kWaitMs * 9 / 10);
        ReleaseWriteLock();

        Query reading = HoldReadLock();
        ASSERT_EQ(db.ExecuteCommand(Statements::kBeginImmediate), 0);
        ASSERT_EQ(db.ExecuteCommand("delete from Messages where id = 1"), 0);
        const qint64 commitWaitMs = TimedMs([&] { EXPECT_EQ(db.ExecuteCommand(Statements::kCommitTransaction), 5); });
        EXPECT_LT(commitWaitMs, kWaitMs) << "the budget was spent by the transaction's start";
        reading = Query();
        ASSERT_EQ(db.ExecuteCommand(Statements::kCommitTransaction), 0);

        db.Open(path);
        HoldWriteLock();
        EXPECT_GE(TimedMs([&] { EXPECT_EQ(db.ExecuteCommand(Statements::kBeginImmediate), 5); }), kWaitMs * 9 / 10);
        ReleaseWriteLock();
    }
}

// Only waiting uses the budget: a long deletion between the transaction's start and its commit leaves the commit
// the rest of it, so that another program reading for a moment does not undo the deletion. The start waits about
// a tenth of the budget: a busy machine may stretch that, never to the whole of it.
TEST_F(BusyWaitTest, WorkBetweenWaitsLeavesTheBudget) {
    constexpr int kWaitMs = 3000;
    std::atomic<bool> waiting{false};
    Database db;
    db.ApplyBusyTimeout(kWaitMs);
    db.ReportWaitingTo(&waiting);
    db.Open(path);

    HoldWriteLock();
    std::thread releaser([&] {
        PollUntil([&] { return waiting.load(); });
        Sleep(kWaitMs / 10);
        ReleaseWriteLock();
    });
    EXPECT_EQ(db.ExecuteCommand(Statements::kBeginImmediate), 0);
    releaser.join();
    EXPECT_FALSE(waiting);
    ASSERT_EQ(db.ExecuteCommand("delete from Messages where id = 1"), 0);
    Sleep(kWaitMs + 100); // the deletion takes longer than the whole budget

    Query reading = HoldReadLock();
    const qint64 commitWaitMs = TimedMs([&] { EXPECT_EQ(db.ExecuteCommand(Statements::kCommitTransaction), 5); });
    EXPECT_GE(commitWaitMs, kWaitMs / 4);
    EXPECT_FALSE(waiting);
    reading = Query();
    EXPECT_EQ(db.ExecuteCommand(Statements::kCommitTransaction), 0);
    EXPECT_EQ(IdsIn(path), (std::set<int>{2}));
}

} // namespace
