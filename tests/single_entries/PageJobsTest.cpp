// Long work on the Single Entries page runs off the interface thread: the window answers, a progress window offers
// Cancel, a held file is waited for visibly, and closing ends everything promptly with the file all or nothing.
#include "tests/single_entries/PageHarness.h"

#include "controls/ProgressWindow.h"
#include "single_entries/MessageDeletion.h"
#include "store/DatabaseClasses.h"
#include "tests/support/BusyHolders.h"
#include "tests/support/JobLatch.h"
#include "tests/support/KilledChild.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

constexpr int kMessages = 4000;
// Deletions report progress every 1,024 messages: a latch here holds a deletion with part of its messages deleted
// inside its transaction.
constexpr qint64 kPartDeleted = 1024;

struct JobPage : PageHarness {
    QString db = dir.file("main.db");
    QList<qint64> ids;

    JobPage() {
        {
            FixtureDb fixture(db);
            fixture.AddAccount("alice");
            QList<FixtureMessage> messages;
            for (int i = 0; i < kMessages; ++i)
                messages << Message("alice", QStringLiteral("secret-body-%1").arg(i), 1500000000 + i);
            ids = fixture.AddMessages(messages);
            fixture.Close();
        }
        SetAccounts({Account(db, "alice")}, {Contact("alice", "Alice")});
        Show();
    }
    ProgressWindow* Window() const { return page->Progress(); }
    // Select All, Delete Selected, OK: returns once the deletion job runs.
    void StartDeletingAll() {
        Child<QPushButton>("selectAllButton")->click();
        prompts.answers.push_back(PromptAnswer::Ok);
        Child<QPushButton>("deleteButton")->click();
        ASSERT_TRUE(page->IsBusy());
    }
    // Waits, with the event loop running, until the condition holds; false after a minute (a sign of a fault,
    // never of a slow machine).
    static bool Eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60000); }
};

TEST(PageJobs, CancelledDeletionKeepsEveryMessageAndTheWindowAnswers) {
    JobPage f;
    JobLatch latch(kPartDeleted);
    f.StartDeletingAll();
    // Controls that would change the messages being deleted are off; the list can still be read.
    EXPECT_FALSE(f.Child<QPushButton>("deleteButton")->isEnabled());
    EXPECT_FALSE(f.SearchBox()->isEnabled());
    EXPECT_TRUE(f.List()->isEnabled());

    // The progress window comes up, by a timer of the interface thread, while the job is held mid-transaction: the
    // window answers.
    ASSERT_TRUE(f.Eventually([&] { return latch.Reached() && f.Window()->isVisible(); }));
    EXPECT_EQ(f.Window()->windowTitle(), "Talvoro");
    EXPECT_TRUE(f.Window()->Line()->text().startsWith("Deleting ")) << f.Window()->Line()->text().toStdString();
    EXPECT_EQ(f.Window()->Bar()->maximum(), kMessages);
    EXPECT_EQ(f.Window()->Bar()->value(), kPartDeleted);
    f.Window()->CancelButton()->click();
    ASSERT_TRUE(f.WaitLoaded());

    EXPECT_FALSE(f.Window()->isVisible());
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_EQ(f.prompts.asked.back().text, "Nothing was deleted.");
    EXPECT_EQ(f.prompts.asked.back().icon, PromptIcon::Information);
    EXPECT_EQ(f.Rows(), kMessages);
    // The selection stays, for a second try.
    EXPECT_EQ(f.page->Messages().SelectedCount(), kMessages);
    EXPECT_EQ(f.SelectedRows().size(), size_t(kMessages));
    EXPECT_EQ(MessageIds(f.db), f.ids);
    EXPECT_EQ(QueryInt(f.db, "select count(*) from pragma_integrity_check where integrity_check = 'ok'"), 1);
    EXPECT_TRUE(f.Child<QPushButton>("deleteButton")->isEnabled());
    EXPECT_TRUE(f.SearchBox()->isEnabled());
}

// Another program holds the file: the progress window says so at once, Cancel ends the wait within a second, and
// nothing is deleted.
TEST(PageJobs, HeldFileIsWaitedForVisiblyAndCancelEndsTheWait) {
    for (const BusyHolder& c : BusyHolders()) {
        SCOPED_TRACE(c.what);
        JobPage f;
        // Far longer than any test waits: only Cancel can end the wait.
        f.page->SetBusyTimeout(600000);
        Database other;
        other.Open(f.db);
        Query holding = c.hold(other);
        f.StartDeletingAll();
        ASSERT_TRUE(f.Eventually([&] { return f.Window()->isVisible(); }));
        EXPECT_EQ(f.Window()->Line()->text(), "Waiting for another program to release the file…");
        f.Window()->CancelButton()->click();
        ASSERT_TRUE(f.WaitLoaded());
        EXPECT_EQ(f.prompts.asked.back().text, "Nothing was deleted.");
        EXPECT_EQ(f.Rows(), kMessages);
        holding = Query();
        other.Close();
        EXPECT_EQ(MessageIds(f.db), f.ids);
    }
}

// The window closes during a deletion: the deletion stops within a second, nothing more is asked, and the file is
// sound and holds all or none of the messages.
TEST(PageJobs, StoppingDuringADeletionIsPromptAndAllOrNothing) {
    JobPage f;
    JobLatch latch(kPartDeleted);
    f.StartDeletingAll();
    ASSERT_TRUE(f.Eventually([&] { return latch.Reached(); }));
    const size_t asked = f.prompts.asked.size();
    f.page->StopWork();
    EXPECT_FALSE(f.page->IsBusy());
    EXPECT_EQ(f.prompts.asked.size(), asked);
    f.page.reset();
    EXPECT_EQ(QueryInt(f.db, "select count(*) from pragma_integrity_check where integrity_check = 'ok'"), 1);
    EXPECT_EQ(MessageIds(f.db), f.ids);
}

// The child side of the next test: deletes every message of the file named in the environment, slowly, telling
// its parent once the transaction is under way, and never finishing before it is killed.
TEST(PageJobs, ChildDeletingUntilKilled) {
    const QString db = qEnvironmentVariable("TALVORO_DELETING_CHILD_DB");
    if (db.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledMidTransactionLeavesTheFileWhole";
    JobRunner runner;
    const QList<qint64> all = MessageIds(db);
    const std::vector<qint64> ids(all.begin(), all.end());
    JobLatch latch(kPartDeleted);
    runner.Start(
        "deleting", [&](JobContext& context) { DeleteMessages(db, ids, &context); }, [](bool) {});
    while (!latch.Reached())
        QTest::qWait(5);
    std::printf("deleting\n");
    std::fflush(stdout);
    QTest::qWait(60000);
}

// A kill at any moment of a deletion leaves the file sound, with every message still in it.
TEST(PageJobs, KilledMidTransactionLeavesTheFileWhole) {
    JobPage f;
    ASSERT_NO_FATAL_FAILURE(
        KillChildOnceItSays("PageJobs.ChildDeletingUntilKilled", {{"TALVORO_DELETING_CHILD_DB", f.db}}, "deleting"));
    EXPECT_EQ(QueryInt(f.db, "select count(*) from pragma_integrity_check where integrity_check = 'ok'"), 1);
    EXPECT_EQ(MessageIds(f.db), f.ids);
}

} // namespace
