// Work of the Single Entries page that throws (memory running out) ends as a failure told in words: the program
// goes on, the list shows what it showed, nothing is deleted, and no part of an export is left on disk.
#include "tests/single_entries/PageHarness.h"

#include "tests/support/JobLatch.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kTold = QStringLiteral("Talvoro");

// Waits until the page is idle and has told the user something; the text of what it told last.
QString ToldAfterIdle(PageHarness& f) {
    EXPECT_TRUE(f.WaitLoaded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.page->IsBusy() && !f.prompts.asked.empty(); }, 60000));
    if (f.prompts.asked.empty())
        return QString();
    EXPECT_EQ(f.prompts.asked.back().caption, kTold);
    EXPECT_EQ(f.prompts.asked.back().icon, PromptIcon::Warning);
    return f.prompts.asked.back().text;
}

void ExpectUsable(PageHarness& f) {
    EXPECT_FALSE(f.page->IsBusy());
    EXPECT_TRUE(f.Child<QPushButton>("deleteButton")->isEnabled());
    EXPECT_TRUE(f.SearchBox()->isEnabled());
}

TEST(JobFailure, SortKeepsTheOrderAndItsMark) {
    MatchPage f(50);
    SingleEntriesPageTestAccess::SetBackgroundRows(*f.page, 0); // every sort a job
    f.Sort(2, false);
    const QStringList before = f.ColumnTexts(2);
    FailNextJobWithoutMemory();
    f.page->SortByColumn(2, true);
    EXPECT_EQ(ToldAfterIdle(f), "The sort could not be finished: out of memory. The list keeps its order.");
    EXPECT_EQ(f.ColumnTexts(2), before);
    EXPECT_EQ(f.page->Messages().SortColumn(), 2);
    EXPECT_FALSE(f.page->Messages().SortDescending());
    ExpectUsable(f);
}

TEST(JobFailure, DelayedSearchKeepsTheList) {
    MatchPage f(SingleEntriesPage::kInstantSearchLimit + 2);
    FailNextJobWithoutMemory();
    f.TypeDelayedSearch("match");
    EXPECT_EQ(ToldAfterIdle(f),
              "The search could not be finished: out of memory. The list shows what it showed before.");
    EXPECT_EQ(f.Rows(), SingleEntriesPage::kInstantSearchLimit + 2);
    ExpectUsable(f);
}

// Part of the messages is deleted inside the transaction when the work fails: all of it is rolled back.
TEST(JobFailure, DeletionDeletesNothing) {
    MatchPage f(3000);
    f.Child<QPushButton>("selectAllButton")->click();
    f.prompts.answers = {PromptAnswer::Ok};
    FailNextJobWithoutMemory(1024);
    f.Child<QPushButton>("deleteButton")->click();
    EXPECT_EQ(ToldAfterIdle(f), "Nothing was deleted.\nThe deletion could not be finished: out of memory.");
    EXPECT_EQ(MessageIds(f.db), f.ids);
    EXPECT_EQ(f.Rows(), 3000);
    ExpectUsable(f);
}

// Part of the file is written when the work fails: it goes, and a file already there stays as it was.
TEST(JobFailure, ExportLeavesNoPartAndTheOldFile) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new file");
        MatchPage f(2000);
        const QString target = f.dir.file("out.txt");
        if (existing) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("kept");
        }
        const QStringList before = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
        FailNextJobWithoutMemory(512);
        f.prompts.paths.push_back(target);
        f.Child<QPushButton>("exportAllButton")->click();
        EXPECT_EQ(ToldAfterIdle(f), "The export could not be finished: out of memory. Nothing was exported.");
        EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), before);
        if (existing) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "kept");
        }
        ExpectUsable(f);
    }
}

} // namespace
