#include "tests/single_entries/PageHarness.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A page shown from a real database with its rows selected by number.
struct ChosenPage : PageHarness {
    QString db = dir.file("main.db");
    QList<qint64> ids;

    explicit ChosenPage(int count) {
        {
            FixtureDb fixture(db);
            QList<FixtureMessage> messages;
            messages.reserve(count);
            // Every second body matches "match", so a search moves the second message to row 0's neighbour.
            for (int i = 0; i < count; ++i)
                messages << Message("alice", QStringLiteral("%1 body-%2").arg(i % 2 ? "match" : "other").arg(i),
                                    1500000000 + i);
            ids = fixture.AddMessages(messages);
            fixture.Close();
        }
        SetAccounts({Account(db, "alice")}, {Contact("alice", "Alice")});
        Show();
    }
    void SelectRow(int row) {
        List()->selectionModel()->select(List()->model()->index(row, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Typed text whose search waits for a pause in typing (above the instant-search limit).
    void TypeDelayedSearch(const QString& text) {
        Search(text);
        page->OnSearchKeyUp(0, 0);
        ASSERT_TRUE(page->SearchPending());
    }
};

// Text typed whose search waits for the pause: Export Selected runs that search first, so the file holds the selected
// messages that match what the box says, and no message the search hides.
TEST(ChosenRows, PendingSearchRunsBeforeTheExport) {
    ChosenPage f(CDlgSingle::kInstantSearchLimit + 2);
    ASSERT_EQ(f.Rows(), CDlgSingle::kInstantSearchLimit + 2);
    f.TypeDelayedSearch("match");
    f.List()->selectionModel()->select(QItemSelection(f.List()->model()->index(0, 0), f.List()->model()->index(1, 4)),
                                       QItemSelectionModel::ClearAndSelect);
    const QString file = f.dir.file("chosen.txt");
    f.prompts.paths.push_back(file);
    f.Child<QPushButton>("exportSelectedButton")->click();
    f.WaitLoaded();
    EXPECT_EQ(f.Caption(), "Found Records:");
    const QByteArray text = Read(file);
    EXPECT_TRUE(text.contains("match body-1")) << text.toStdString();
    EXPECT_FALSE(text.contains("other body-0")) << text.toStdString();
}

// If the rows name other messages when the answer comes, nothing is deleted or exported, and the user is told.
TEST(ChosenRows, ViewChangedUnderTheQuestionActsOnNothing) {
    ChosenPage f(6);
    f.prompts.whileOpen = [&f] { f.page->OnSortColumn(0, 0); }; // a sort reorders what every row names

    f.SelectRow(0);
    f.prompts.answers.push_back(PromptAnswer::Ok);
    f.Child<QPushButton>("deleteButton")->click();
    f.WaitLoaded();
    EXPECT_EQ(MessageIds(f.db), f.ids);
    EXPECT_EQ(f.Rows(), 6);
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_EQ(f.prompts.asked.back().text, "The list changed while the question was open. Nothing was deleted.");

    f.SelectRow(0);
    const QString file = f.dir.file("chosen.txt");
    f.prompts.paths.push_back(file);
    f.Child<QPushButton>("exportSelectedButton")->click();
    f.WaitLoaded();
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 2);
    EXPECT_EQ(f.prompts.asked.back().text, "The list changed while the file was chosen. Nothing was exported.");
}

} // namespace
