#include "tests/single_entries/PageHarness.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A page over messages of which every second matches "match", with its rows selected by number.
struct ChosenPage : MatchPage {
    using MatchPage::MatchPage;
    void SelectRow(int row) { SelectRows({row}); }
};

// Text typed whose search waits for the pause: Export Selected runs that search first, so the file holds the selected
// messages that match what the box says, and no message the search hides.
TEST(ChosenRows, PendingSearchRunsBeforeTheExport) {
    ChosenPage f(SingleEntriesPage::kInstantSearchLimit + 2);
    ASSERT_EQ(f.Rows(), SingleEntriesPage::kInstantSearchLimit + 2);
    f.TypeDelayedSearch("match");
    f.List()->selectionModel()->select(QItemSelection(f.List()->model()->index(0, 0), f.List()->model()->index(1, 4)),
                                       QItemSelectionModel::ClearAndSelect);
    const QString file = f.dir.file("chosen.txt");
    f.prompts.paths.push_back(file);
    f.Child<QPushButton>("exportSelectedButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
    EXPECT_EQ(f.Caption(), "Found Records:");
    const QByteArray text = Read(file);
    EXPECT_TRUE(text.contains("match body-1")) << text.toStdString();
    EXPECT_FALSE(text.contains("other body-0")) << text.toStdString();
}

// If the rows name other messages when the answer comes, nothing is deleted or exported, and the user is told.
TEST(ChosenRows, ViewChangedUnderTheQuestionActsOnNothing) {
    ChosenPage f(6);
    f.prompts.whileOpen = [&f] { f.page->SortByColumn(0, true); }; // a sort reorders what every row names

    f.SelectRow(0);
    f.prompts.answers.push_back(PromptAnswer::Ok);
    f.Child<QPushButton>("deleteButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
    EXPECT_EQ(MessageIds(f.db), f.ids);
    EXPECT_EQ(f.Rows(), 6);
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_EQ(f.prompts.asked.back().text, "The list changed while the question was open. Nothing was deleted.");

    f.SelectRow(0);
    const QString file = f.dir.file("chosen.txt");
    f.prompts.paths.push_back(file);
    f.Child<QPushButton>("exportSelectedButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 2);
    EXPECT_EQ(f.prompts.asked.back().text, "The list changed while the file was chosen. Nothing was exported.");
}

} // namespace
