// What the user sees selected is what a button acts on: the selection follows its messages through sorts and
// searches, a search still waiting for the pause in typing runs first, and the question says how many go.
#include "tests/single_entries/PageHarness.h"

#include "store/Dates.h"

#include <QFile>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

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
            EXPECT_EQ(f.SelectedRows(), std::vector<int>{f.RowOf(chosen)});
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

// Clicks message 1, then message lastClicked with Ctrl; rearrange puts the selection back in other rows. Shift+arrow
// and Shift+click then extend it from the message last clicked, wherever it now is, and keep the rest.
void ExpectShiftExtends(PageHarness& f, const QList<qint64>& ids, int lastClicked,
                        const std::function<void()>& rearrange) {
    f.page->show();
    MessageListView* list = f.List();
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualRect(list->model()->index(row, 1)).center());
    };
    const auto rowOf = [&](qint64 id) {
        for (int row = 0; row < f.Rows(); ++row)
            if (f.page->RecordOfRow(row).id == id)
                return row;
        return -1;
    };
    click(1, {});
    click(lastClicked, Qt::ControlModifier);
    rearrange();
    const int first = rowOf(ids[1]);
    const int last = rowOf(ids[lastClicked]);
    ASSERT_EQ(f.SelectedRows(), (std::vector<int>{first, last}));
    ASSERT_GT(last - 2, first);

    QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedRows(), (std::vector<int>{first, last - 1, last}));
    click(last - 2, Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedRows(), (std::vector<int>{first, last - 2, last - 1, last}));
    // What a button acts on is what is highlighted.
    const MessageSet& messages = f.page->Messages();
    std::vector<int> chosen;
    for (int row = 0; row < messages.RowCount(); ++row)
        if (messages.IsRowSelected(row))
            chosen.push_back(row);
    EXPECT_EQ(chosen, f.SelectedRows());
}

// A selection that a sort put back is the user's selection.
TEST(SelectionFollows, ShiftExtendsASelectionASortPutBack) {
    SmallPage f;
    ExpectShiftExtends(f, f.ids, 6, [&f] { f.Sort(4, false); }); // by date: 3 5 1 7 0 4 2 6
}

// Above the instant-search limit: the text typed, then rows chosen in the list it still shows, then the search.
struct LargePage : MatchPage {
    static constexpr int kCount = SingleEntriesPage::kInstantSearchLimit + 2;
    LargePage() : MatchPage(kCount) {}
};

// The same for a selection made while a typed search waited, put back by the search a button ran first.
TEST(SelectionFollows, ShiftExtendsASelectionASearchPutBack) {
    LargePage f;
    f.TypeDelayedSearch("match"); // the odd messages
    ExpectShiftExtends(f, f.ids, 7, [&f] {
        f.prompts.answers.push_back(PromptAnswer::Cancel);
        f.Child<QPushButton>("deleteButton")->click();
        ASSERT_TRUE(f.WaitLoaded());
        ASSERT_EQ(f.Caption(), "Found Records:");
    });
}

// Select All pressed within the pause selects the rows that match what the box says, not the list shown before.
TEST(SelectionFollows, PendingSearchRunsBeforeSelectAllAndDelete) {
    LargePage f;
    f.TypeDelayedSearch("match");
    ASSERT_EQ(f.Rows(), LargePage::kCount);
    f.Child<QPushButton>("selectAllButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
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

// Cancel in the progress window of the search a button runs first: the button does nothing, and says so.
TEST(SelectionFollows, CancelledPendingSearchLeavesEveryButtonUndone) {
    LargePage f;
    f.TypeDelayedSearch("match");
    f.List()->selectionModel()->select(QItemSelection(f.List()->model()->index(1, 0), f.List()->model()->index(3, 4)),
                                       QItemSelectionModel::ClearAndSelect);
    const struct {
        const char* button;
        const char* told;
    } cases[] = {
        {"deleteButton", "The search was cancelled. Nothing was deleted."},
        {"exportSelectedButton", "The search was cancelled. Nothing was exported."},
        {"exportAllButton", "The search was cancelled. Nothing was exported."},
        {"selectAllButton", "The search was cancelled. Nothing was selected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const size_t asked = f.prompts.asked.size();
        f.Child<QPushButton>(c.button)->click();
        ASSERT_TRUE(f.page->IsBusy());
        EXPECT_FALSE(f.SearchBox()->isEnabled());
        f.page->Jobs().Cancel();
        ASSERT_TRUE(f.WaitLoaded());
        // Only the words: no question, no file dialog.
        ASSERT_EQ(f.prompts.asked.size(), asked + 1);
        EXPECT_EQ(f.prompts.asked.back().kind, ScriptedPrompts::Kind::Message);
        EXPECT_EQ(f.prompts.asked.back().text, c.told);
        EXPECT_EQ(f.prompts.asked.back().icon, PromptIcon::Information);
        EXPECT_EQ(f.Rows(), LargePage::kCount);
        EXPECT_EQ(f.SelectAllCaption(), "Select All");
        EXPECT_EQ(f.page->Messages().SelectedCount(), 3);
    }
    EXPECT_EQ(MessageIds(f.db), f.ids);
}

// A table rebuilt without its key can hold messages whose id is missing, not an integer, or shared. A delete by
// such an id would take another message (NULL read as 0, 12.5 as 12) or leave the chosen one: nothing is deleted,
// the user is told which messages, and the file keeps every byte.
TEST(SelectionFollows, MessagesWithoutAUniqueIdAreNotDeleted) {
    PageHarness f;
    const QString db = f.dir.file("main.db");
    {
        FixtureDb fixture(db, sample::MessagesKey::None);
        fixture.AddAccount("alice");
        const auto message = [](const char* body, qint64 time, std::optional<qint64> id, const char* idText) {
            FixtureMessage m = Message("alice", body, time, "bob");
            m.id = id;
            if (idText != nullptr)
                m.idText = idText;
            return m;
        };
        fixture.AddMessages({message("zero", 1500000001, {}, "0"), message("twelve", 1500000002, 12, nullptr),
                             message("twin a", 1500000003, 8, nullptr), message("twin b", 1500000004, 8, nullptr),
                             message("missing id", 1500000005, {}, nullptr), message("real id", 1500000006, {}, "12.5"),
                             message("text id", 1500000007, {}, "x9"), message("blank id", 1500000008, {}, "")});
        fixture.Close();
    }
    const auto bytes = [&db] {
        QFile file(db);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    f.SetAccounts({Account(db, "alice")}, {Contact("alice", "Alice"), Contact("bob", "Bob")});
    f.Show();
    ASSERT_EQ(f.Rows(), 8);
    const auto described = [](qint64 time) { return FormatMessageDate(qint32(time)) + ", from Alice to Bob"; };
    const struct {
        std::vector<int> rows;
        QString told;
    } cases[] = {
        {{2, 3},
         "Nothing was deleted.\nThis file has messages without a unique id, so messages cannot be deleted "
         "one by one safely."},
        {{4},
         "Nothing was deleted.\nThis message has no usable id in the database, so it cannot be deleted safely:\n" +
             described(1500000005)},
        {{0, 5, 1},
         "Nothing was deleted.\nThis message has no usable id in the database, so it cannot be deleted safely:\n" +
             described(1500000006)},
        {{1, 4, 6},
         "Nothing was deleted.\n2 of the selected messages have no usable id in the database, so they cannot be "
         "deleted safely:\n" +
             described(1500000005) + "\n" + described(1500000007)},
        {{4, 5, 6, 7},
         "Nothing was deleted.\n4 of the selected messages have no usable id in the database, so they cannot be "
         "deleted safely. The first 3:\n" +
             described(1500000005) + "\n" + described(1500000006) + "\n" + described(1500000007)},
    };
    for (const auto& c : cases) {
        f.SelectRows(c.rows);
        const size_t asked = f.prompts.asked.size();
        f.prompts.answers.push_back(PromptAnswer::Ok);
        f.Child<QPushButton>("deleteButton")->click();
        f.WaitLoaded();
        f.prompts.answers.clear();
        ASSERT_GT(f.prompts.asked.size(), asked);
        EXPECT_EQ(f.prompts.asked.back().text, c.told);
        EXPECT_EQ(f.prompts.asked.back().icon, PromptIcon::Warning);
        EXPECT_EQ(f.Rows(), 8);
        EXPECT_EQ(f.page->Messages().SelectedCount(), int(c.rows.size()));
        EXPECT_EQ(bytes(), before);
    }
    // The message whose id is 0 is not taken for one without an id, nor one without an id for it.
    f.SelectRows({0});
    f.prompts.answers.push_back(PromptAnswer::Ok);
    f.Child<QPushButton>("deleteButton")->click();
    f.WaitLoaded();
    EXPECT_EQ(CountMessages(db), 7);
    EXPECT_FALSE(MessageBodies(db).contains("zero"));
    EXPECT_EQ(f.ColumnTexts(0),
              QStringList({"twelve", "twin a", "twin b", "missing id", "real id", "text id", "blank id"}));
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
