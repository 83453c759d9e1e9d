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
        ASSERT_NE(page->searchTimerId, 0);
    }
};

// The delayed search fires while a box or dialog is open; the rows chosen before it still name the same messages.
TEST(ChosenRows, DelayedSearchUnderAQuestionActsOnTheChosenMessage) {
    ChosenPage f(CDlgSingle::kInstantSearchLimit + 2);
    ASSERT_EQ(f.Rows(), CDlgSingle::kInstantSearchLimit + 2);
    f.prompts.whileOpen = [] { QTest::qWait(800); };

    f.TypeDelayedSearch("match");
    f.SelectRow(0);
    const QString file = f.dir.file("chosen.txt");
    f.prompts.paths.push_back(file);
    f.Child<QPushButton>("exportSelectedButton")->click();
    const QByteArray text = Read(file);
    EXPECT_TRUE(text.contains("other body-0")) << text.toStdString();
    EXPECT_FALSE(text.contains("body-1")) << text.toStdString();

    f.TypeDelayedSearch("match");
    f.SelectRow(0);
    f.prompts.answers.push_back(PromptAnswer::Ok);
    f.Child<QPushButton>("deleteButton")->click();
    const QList<qint64> left = MessageIds(f.db);
    EXPECT_EQ(left.size(), f.ids.size() - 1);
    EXPECT_FALSE(left.contains(f.ids[0]));
    EXPECT_EQ(f.MessagesWithCaption("Talvoro"), 0);

    // The held search runs once the question is answered.
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f.Caption() == "Found Records:"; }, 5000));
    EXPECT_EQ(f.Rows(), (CDlgSingle::kInstantSearchLimit + 2) / 2);
}

// If the rows name other messages when the answer comes, nothing is deleted or exported, and the user is told.
TEST(ChosenRows, ViewChangedUnderTheQuestionActsOnNothing) {
    ChosenPage f(6);
    f.prompts.whileOpen = [&f] { f.page->OnSortColumn(0, 0); }; // a sort reorders what every row names

    f.SelectRow(0);
    f.prompts.answers.push_back(PromptAnswer::Ok);
    f.Child<QPushButton>("deleteButton")->click();
    EXPECT_EQ(MessageIds(f.db), f.ids);
    EXPECT_EQ(f.Rows(), 6);
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_EQ(f.prompts.asked.back().text, "The list changed while the question was open. Nothing was deleted.");

    f.SelectRow(0);
    const QString file = f.dir.file("chosen.txt");
    f.prompts.paths.push_back(file);
    f.Child<QPushButton>("exportSelectedButton")->click();
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 2);
    EXPECT_EQ(f.prompts.asked.back().text, "The list changed while the file was chosen. Nothing was exported.");
}

} // namespace
