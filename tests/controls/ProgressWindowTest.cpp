#include "controls/ProgressWindow.h"
#include "platform/JobRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A job the test steers: it reports what the test sets until it is released or stopped (or, with holdAfterStop,
// only released); it gives up after a minute, so that a fault fails the test instead of hanging it.
struct SteeredJob {
    std::atomic<bool> release{false};
    std::atomic<bool> holdAfterStop{false};
    std::atomic<bool> waiting{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};

    std::function<void(JobContext&)> Work() {
        return [this](JobContext& job) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while ((!job.Stopped() || holdAfterStop.load()) && !release.load() &&
                   std::chrono::steady_clock::now() < until) {
                job.WaitingFlag().store(waiting.load());
                job.Progress(done.load(), total.load());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
    }
};

class ProgressWindowTest : public ::testing::Test {
protected:
    ProgressWindowTest() : window(runner, &page) {
        page.resize(400, 300);
        page.show();
    }

    void Start() {
        ASSERT_TRUE(runner.Start(kDescription, job.Work(), [this](bool wasStopped) {
            ++finishes;
            stopped = wasStopped;
        }));
    }

    // Runs the interface thread's events until `done`; false after a minute (a fault, never a slow machine).
    static bool RunEventsUntil(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 60000)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    // How long the job had run when the window first showed; -1 when it never did within a minute.
    qint64 ShownAfterMs() {
        qint64 shownAfterMs = -1;
        RunEventsUntil([&] {
            if (window.Shown())
                shownAfterMs = runner.ElapsedMs();
            return window.Shown();
        });
        return shownAfterMs;
    }

    const QString kDescription = QStringLiteral("Deleting 230,483 messages…");
    QWidget page;
    // Declared before the runner: a job still running when a test fails is stopped while its state lives.
    SteeredJob job;
    JobRunner runner;
    ProgressWindow window;
    int finishes = 0;
    bool stopped = false;
};

TEST_F(ProgressWindowTest, ShownOnlyAfterHalfASecondAndHiddenWhenTheJobEnds) {
    EXPECT_EQ(window.windowTitle(), "Talvoro");
    EXPECT_EQ(window.parentWidget(), &page);
    EXPECT_EQ(window.Line()->objectName(), "progressLine");
    EXPECT_EQ(window.Bar()->objectName(), "progressBar");
    EXPECT_EQ(window.CancelButton()->objectName(), "cancelButton");
    EXPECT_EQ(window.CancelButton()->text(), "Cancel");
    EXPECT_FALSE(window.isModal());

    Start();
    const qint64 shownAfterMs = ShownAfterMs();
    ASSERT_GE(shownAfterMs, 0);
    EXPECT_GT(shownAfterMs, ProgressWindow::kShowAfterMs);
    EXPECT_EQ(window.Line()->text(), kDescription);
    EXPECT_EQ(window.Bar()->maximum(), 0) << "busy while the total is unknown";
    EXPECT_TRUE(window.CancelButton()->isEnabled());

    job.total = 10;
    job.done = 3;
    ASSERT_TRUE(RunEventsUntil([&] { return window.Bar()->maximum() == 10; }));
    EXPECT_EQ(window.Bar()->value(), 3);

    job.release = true;
    ASSERT_TRUE(RunEventsUntil([&] { return !runner.Running(); }));
    EXPECT_FALSE(window.Shown());
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(stopped);
}

// A wait for a file another program holds may be long: it is shown at once, and the line says why.
TEST_F(ProgressWindowTest, WaitingForTheFileShowsAtOnce) {
    job.waiting = true;
    // Only a window shown before half a second tells: a busy machine that delays every tick of a start past it
    // gets another start, a window that waits for the half second never shows early.
    QElapsedTimer tries;
    tries.start();
    for (;;) {
        Start();
        const qint64 shownAfterMs = ShownAfterMs();
        ASSERT_GE(shownAfterMs, 0);
        if (shownAfterMs < ProgressWindow::kShowAfterMs)
            break;
        ASSERT_LT(tries.elapsed(), 60000) << "never shown before half a second";
        runner.CancelAndWait();
        ASSERT_FALSE(window.Shown());
    }
    EXPECT_EQ(window.Line()->text(), QStringLiteral("Waiting for another program to release the file…"));

    job.waiting = false;
    ASSERT_TRUE(RunEventsUntil([&] { return window.Line()->text() == kDescription; }));
    EXPECT_TRUE(window.Shown());
    job.release = true;
    ASSERT_TRUE(RunEventsUntil([&] { return !window.Shown(); }));
}

TEST_F(ProgressWindowTest, CancelButtonCloseBoxAndEscCancelTheJob) {
    struct Way {
        const char* name;
        std::function<void(ProgressWindow&)> cancel;
    };
    const Way ways[] = {
        {"Cancel button", [](ProgressWindow& w) { QTest::mouseClick(w.CancelButton(), Qt::LeftButton); }},
        {"close box", [](ProgressWindow& w) { w.close(); }},
        {"Esc", [](ProgressWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        finishes = 0;
        job.waiting = true; // shows the window at once
        // The job goes on after the stop until released: the window is seen while the job has not ended.
        job.holdAfterStop = true;
        job.release = false;
        Start();
        ASSERT_TRUE(RunEventsUntil([&] { return window.Shown(); }));

        way.cancel(window);
        EXPECT_TRUE(runner.CancelAsked());
        EXPECT_TRUE(window.Shown()) << "the window stays until the job has ended";
        EXPECT_FALSE(window.CancelButton()->isEnabled());
        EXPECT_EQ(window.Line()->text(), QStringLiteral("Cancelling…"));

        job.release = true;
        ASSERT_TRUE(RunEventsUntil([&] { return !runner.Running(); }));
        EXPECT_EQ(finishes, 1);
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(window.Shown());
    }
}

// finished may ask the user in a loop of its own before the job's end is announced: the window goes meanwhile.
TEST_F(ProgressWindowTest, HiddenWhileFinishedAsksTheUser) {
    job.waiting = true;
    bool shownWhileAsking = true;
    ASSERT_TRUE(runner.Start(kDescription, job.Work(), [&](bool) {
        // A message box's loop, open until the window has gone (or a minute, for a fault).
        shownWhileAsking = !QTest::qWaitFor([&] { return !window.Shown(); }, 60000);
    }));
    ASSERT_TRUE(RunEventsUntil([&] { return window.Shown(); }));
    job.release = true;
    ASSERT_TRUE(RunEventsUntil([&] { return !runner.Running(); }));
    EXPECT_FALSE(shownWhileAsking);
}

} // namespace
