// What the user sees selected is what a button acts on: the selection follows its messages through sorts and
// searches, a search still waiting for the pause in typing runs first, and the question says how many go.
#include "tests/single_entries/PageHarness.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

QString Many(qint64 count) {
    return QLocale::system().toString(count);
}

// Eight messages whose keys give another order in every column.
struct SmallPage : PageHarness {
    QString db = dir.file("main.db");
    QList<qint64> ids;

    SmallPage() {
        {
            FixtureDb fixture(db);
            fixture.AddAccount("alice");
            const struct {
                const char* author;
                const char* body;
                qint64 time;
                const char* partner;
            } rows[] = {
                {"bob", "kiwi", 1500000500, ""},       {"alice", "Apple", 1500000300, "carol"},
                {"carol", "mango", 1500000700, ""},    {"alice", "banana", 1500000100, "bob"},
                {"dave", "Cherry", 1500000600, ""},    {"bob", "date", 1500000200, ""},
                {"alice", "elder", 1500000800, "bob"}, {"carol", "fig", 1500000400, ""},
            };
            QList<FixtureMessage> messages;
            for (const auto& r : rows)
                messages << Message(r.author, r.body, r.time, r.partner);
            ids = fixture.AddMessages(messages);
            fixture.Close();
        }
        SetAccounts({Account(db, "alice")}, {Contact("alice", "Alice"), Contact("bob", "Zoe"), Contact("carol", "Bea"),
                                             Contact("dave", "Max")});
        Show();
    }
    int RowOf(qint64 id) const {
        for (int row = 0; row < Rows(); ++row) {
            if (page->RecordOfRow(row).id == id)
                return row;
        }
        return -1;
    }
    void Delete(PromptAnswer answer) {
        prompts.answers.push_back(answer);
        Child<QPushButton>("deleteButton")->click();
        WaitLoaded();
    }
};

TEST(SelectionFollows, SortByAnyColumnDeletesTheSelectedMessage) {
    for (int column = 0; column <= 4; ++column) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(testing::Message() << "column " << column << (descending ? " descending" : " ascending"));
            SmallPage f;
            const qint64 chosen = f.ids[3];
            f.SelectRows({3});
            f.Sort(column, descending);
            // Highlighted where the message went.
            EXPECT_EQ(f.List()->SelectedRows(), std::vector<int>{f.RowOf(chosen)});
            f.Delete(PromptAnswer::Ok);
            ASSERT_GE(f.prompts.asked.size(), 1u);
            EXPECT_EQ(f.prompts.asked.front().text,
                      "Are you sure you want to delete the selected item(s) ?\n1 message(s) will be deleted.");
            QList<qint64> kept = f.ids;
            kept.removeOne(chosen);
            EXPECT_EQ(MessageIds(f.db), kept);
            EXPECT_EQ(f.RowOf(chosen), -1);
            EXPECT_EQ(f.Rows(), 7);
        }
    }
}

// Above the instant-search limit: the text typed, then rows chosen in the list it still shows, then the search.
struct LargePage : MatchPage {
    static constexpr int kCount = CDlgSingle::kInstantSearchLimit + 2;
    LargePage() : MatchPage(kCount) {}
};

// Select All pressed within the pause selects the rows that match what the box says, not the list shown before.
TEST(SelectionFollows, PendingSearchRunsBeforeSelectAllAndDelete) {
    LargePage f;
    f.TypeDelayedSearch("match");
    ASSERT_EQ(f.Rows(), LargePage::kCount);
    f.Child<QPushButton>("selectAllButton")->click();
    EXPECT_FALSE(f.page->SearchPending());
    EXPECT_EQ(f.Caption(), "Found Records:");
    EXPECT_EQ(f.Rows(), LargePage::kCount / 2);
    EXPECT_EQ(f.page->Messages().SelectedCount(), LargePage::kCount / 2);

    f.prompts.answers.push_back(PromptAnswer::Cancel);
    f.Child<QPushButton>("deleteButton")->click();
    ASSERT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(f.prompts.asked.back().text,
              QStringLiteral("Are you sure you want to delete the selected item(s) ?\n%1 message(s) will be deleted.")
                  .arg(Many(LargePage::kCount / 2)));
    EXPECT_EQ(MessageIds(f.db), f.ids);
}

// Three messages chosen while the old list still shows; the search hides one: the two shown go, and the question
// says 2.
TEST(SelectionFollows, SearchHidingASelectedMessageLeavesTheOthersSelected) {
    LargePage f;
    f.TypeDelayedSearch("match");
    f.List()->selectionModel()->select(QItemSelection(f.List()->model()->index(1, 0), f.List()->model()->index(3, 4)),
                                       QItemSelectionModel::ClearAndSelect); // messages 1 and 3 match, 2 does not
    f.prompts.answers.push_back(PromptAnswer::Ok);
    f.Child<QPushButton>("deleteButton")->click();
    f.WaitLoaded();
    ASSERT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(f.prompts.asked.back().text,
              "Are you sure you want to delete the selected item(s) ?\n2 message(s) will be deleted.");
    QList<qint64> kept = f.ids;
    kept.removeOne(f.ids[1]);
    kept.removeOne(f.ids[3]);
    EXPECT_EQ(MessageIds(f.db), kept);
    EXPECT_EQ(f.Rows(), LargePage::kCount / 2 - 2);
}

// A table rebuilt without its key can hold messages whose id is missing, text, or shared: deleting by id could take
// other messages or leave the chosen one, so nothing is deleted, the user is told, and the file keeps every byte.
TEST(SelectionFollows, MessagesWithoutAUniqueIdAreNotDeleted) {
    PageHarness f;
    const QString db = f.dir.file("main.db");
    {
        FixtureDb fixture(db, sample::MessagesKey::None);
        fixture.AddAccount("alice");
        FixtureMessage unique = Message("alice", "unique", 1500000001);
        unique.id = 7;
        FixtureMessage twinA = Message("alice", "twin a", 1500000002);
        twinA.id = 8;
        FixtureMessage twinB = Message("alice", "twin b", 1500000003);
        twinB.id = 8;
        FixtureMessage missing = Message("alice", "missing id", 1500000004);
        FixtureMessage text = Message("alice", "text id", 1500000005);
        text.idText = "x9";
        fixture.AddMessages({unique, twinA, twinB, missing, text});
        fixture.Close();
    }
    const auto bytes = [&db] {
        QFile file(db);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    f.SetAccounts({Account(db, "alice")}, {Contact("alice", "Alice")});
    f.Show();
    ASSERT_EQ(f.Rows(), 5);
    for (const std::vector<int>& rows : {std::vector<int>{0, 1}, std::vector<int>{3}, std::vector<int>{4}}) {
        f.SelectRows(rows);
        f.prompts.answers.push_back(PromptAnswer::Ok);
        f.Child<QPushButton>("deleteButton")->click();
        f.WaitLoaded();
        EXPECT_TRUE(f.prompts.asked.back().text.contains("without a unique id"))
            << f.prompts.asked.back().text.toStdString();
        EXPECT_EQ(f.Rows(), 5);
        EXPECT_EQ(bytes(), before);
    }
}

TEST(SelectionFollows, ExportToAnExtensionNotWrittenTellsAndWritesNothing) {
    SmallPage f;
    for (const char* name : {"notes.text", "a.xml"}) {
        const QString path = f.dir.file(name);
        f.prompts.paths.push_back(path);
        f.Child<QPushButton>("exportAllButton")->click();
        f.WaitLoaded();
        EXPECT_EQ(f.prompts.asked.back().text, "Talvoro writes .txt, .csv and .html files. Nothing was exported.");
        EXPECT_FALSE(QFile::exists(path)) << name;
    }
}

} // namespace
