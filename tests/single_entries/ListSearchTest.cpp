/*
 * Fills the page with records made in memory and checks what the user then sees: cell texts, sort
 * orders, search results, selection, preview and the handling of keys. Records point at their
 * author and partner by position in the contact map handed to Fill along with them. Sorting and
 * searching change one shared list of rows, so the tests also check how each acts on what the
 * other left. A search of up to 100000 records is done when the call returns; above that it waits
 * for a pause in typing, and the test has to let events run until the rows arrive.
 */
#include "tests/single_entries/PageHarness.h"

#include "store/Dates.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using FilledPage = PageHarness;

// The author and partner arguments are keys of the contact map given to Fill, not the contacts'
// own ids; -1 means there is none. With key 0 mapped to alice, a record made with author 0 shows
// "alice" in column 1.
MessageData Record(const QString& body, qint32 timestamp = 0, qint32 author = -1, qint32 partner = -1, qint32 id = 0) {
    MessageData record;
    record.body = body;
    record.timestamp = timestamp;
    record.authorContact = author;
    record.partnerContact = partner;
    record.id = id;
    return record;
}

TEST(MessageList, CellTexts) {
    FilledPage f;
    // Author 7 has no entry in the map below, which differs from -1: the record names an author,
    // but the lookup finds nobody.
    f.Fill({Record("hello <b>you</b>", 1500000000, 0, 1), Record("by a stranger", -1, 7, -1),
            Record(QString(300, 'x'), 1500000000, -1, -1)},
           {{0, ContactData{0, "alice", "Alice A"}}, {1, ContactData{1, "bob", "Bob B"}}});
    ASSERT_EQ(f.Rows(), 3);
    EXPECT_EQ(f.CountText(), "3");
    const QStringList first = {f.Cell(0, 0), f.Cell(0, 1), f.Cell(0, 2), f.Cell(0, 3), f.Cell(0, 4), f.Cell(0, 5)};
    EXPECT_EQ(first, QStringList({"hello <b>you</b>", "alice", "Alice A", "Bob B", FormatMessageDate(1500000000), ""}));
    // An author whose position is not in the cache shows empty names; a negative time is invalid.
    EXPECT_EQ(QStringList({f.Cell(1, 1), f.Cell(1, 2), f.Cell(1, 3), f.Cell(1, 4)}),
              QStringList({"", "", "", "Invalid DateTime"}));
    EXPECT_EQ(f.Cell(2, 0), QString(259, 'x')); // cut at the list's buffer
    EXPECT_EQ(f.Cell(3, 0), QString());         // past the last record
    EXPECT_EQ(f.Cell(-1, 0), QString());
}

// Five records whose keys give a different order in every column; "nobody" has no author entry.
struct SortPage : FilledPage {
    // By time the order is Apple, apricot, banana, Date, cherry; by author name alice, bob, carol,
    // dave, and cherry without one. Dave's display name is a parameter because he is the author of
    // "Date" and the partner of "cherry": empty by default, it tests an empty name among the
    // authors in column 2, and "Wu" gives column 3 a third distinct text.
    explicit SortPage(const QString& daveDisplayName = QString()) {
        Fill({Record("banana", 300, 0, 2), Record("Apple", 100, 1, -1), Record("cherry", 500, -1, 3),
              Record("apricot", 200, 2, 2), Record("Date", 400, 3, -1)},
             {{0, ContactData{0, "carol", "Zed"}},
              {1, ContactData{0, "alice", "Yan"}},
              {2, ContactData{0, "bob", "Xia"}},
              {3, ContactData{0, "dave", daveDisplayName}}});
    }
};

TEST(MessageList, EachColumnSortsBothWays) {
    struct Case {
        int column;
        bool descending;
        QStringList bodies;
    } cases[] = {
        {0, true, {"Date", "cherry", "banana", "apricot", "Apple"}},
        {0, false, {"Apple", "apricot", "banana", "cherry", "Date"}},
        // The record without an author goes last in both directions.
        {1, true, {"Date", "banana", "apricot", "Apple", "cherry"}},
        {1, false, {"Apple", "apricot", "banana", "Date", "cherry"}},
        {2, true, {"banana", "Apple", "apricot", "Date", "cherry"}},
        {2, false, {"Date", "apricot", "Apple", "banana", "cherry"}},
        {4, true, {"cherry", "Date", "banana", "apricot", "Apple"}},
        {4, false, {"Apple", "apricot", "banana", "Date", "cherry"}},
    };
    for (const Case& c : cases) {
        // A sort leaves its order behind, so a new page per case makes each one start from the
        // order in which the records were filled in.
        SortPage f;
        f.Sort(c.column, c.descending);
        EXPECT_EQ(f.ColumnTexts(0), c.bodies) << c.column << (c.descending ? " descending" : " ascending");
    }
    // Column 3: no partner and an empty display name sort as empty text, first when ascending.
    SortPage f("Wu");
    f.Sort(3, false);
    // The partner names are checked instead of the bodies because ties have no fixed order here:
    // banana and apricot share Xia, Apple and Date have no partner. Only cherry's "Wu" has a place
    // of its own, the third.
    EXPECT_EQ(f.ColumnTexts(3).mid(2), QStringList({"Wu", "Xia", "Xia"}));
    EXPECT_EQ(f.ColumnTexts(3).mid(0, 2), QStringList({"", ""}));
    // Outside 0..4 nothing moves.
    SortPage g;
    g.Sort(5, true);
    EXPECT_EQ(g.ColumnTexts(0), QStringList({"banana", "Apple", "cherry", "apricot", "Date"}));
}

TEST(MessageList, CaseRules) {
    FilledPage f;
    // The records "b" and "B" have no author, so a sort by author puts them last and the first two
    // rows are the ones by "bob" and "Bob".
    f.Fill({Record("b"), Record("A", 0, 0), Record("a", 0, 1), Record("B")},
           {{0, ContactData{0, "bob", ""}}, {1, ContactData{0, "Bob", ""}}});
    f.Sort(0, false); // case-insensitive: A/a before b/B, each pair in either order
    QStringList bodies = f.ColumnTexts(0);
    EXPECT_EQ(bodies.mid(0, 2).join("").toLower(), "aa");
    EXPECT_EQ(bodies.mid(2, 2).join("").toLower(), "bb");
    f.Sort(1, true); // case-sensitive: "bob" and "Bob" are not equal, so both directions reverse them
    const QStringList down = f.ColumnTexts(1).mid(0, 2);
    f.Sort(1, false);
    const QStringList up = f.ColumnTexts(1).mid(0, 2);
    // Were the two names taken as equal, nothing would make the pair change places with the
    // direction.
    EXPECT_NE(down, up);
    EXPECT_EQ(QStringList({down[1], down[0]}), up);
}

TEST(MessageList, SortOfSearchResultSortsOnlyFoundRows) {
    SortPage f;
    f.Sort(4, false); // unfiltered sort: Apple apricot banana Date cherry
    f.Search("a");    // every body but "cherry" has an a
    EXPECT_EQ(f.Caption(), "Found Records:");
    EXPECT_EQ(f.ColumnTexts(0), QStringList({"Apple", "apricot", "banana", "Date"}));
    // This sorts by body while cherry is hidden. It must not reach the full list, which keeps the
    // order by time.
    f.Sort(0, true);
    EXPECT_EQ(f.ColumnTexts(0), QStringList({"Date", "banana", "apricot", "Apple"}));
    f.Search("");
    EXPECT_EQ(f.Caption(), "Total Records:");
    // Order by time again, with cherry last. Had the sort by body been applied to the full list,
    // Date would come first.
    EXPECT_EQ(f.ColumnTexts(0), QStringList({"Apple", "apricot", "banana", "Date", "cherry"}));
}

std::vector<MessageData> ManyRecords(int count) {
    std::vector<MessageData> records(size_t(count), Record("plain text"));
    // Records 0, 1000, 2000 and so on match, so 100000 records hold 100 matches and 100001 hold
    // 101, the last at index 100000. The mixed case makes "needle" match only if the search
    // ignores case.
    for (int i = 0; i < count; i += 1000)
        records[size_t(i)].body = QStringLiteral("a NeEdLe in %1").arg(i);
    return records;
}

TEST(InstantSearch, SearchesAtOnceUpTo100000Records) {
    FilledPage f;
    f.Fill(ManyRecords(100000));
    // Everything is selected first, so that the empty selection after the search is the search's
    // doing.
    f.List()->SetAllSelected(true);
    f.Search("needle");
    EXPECT_EQ(f.Rows(), 100);
    EXPECT_EQ(f.CountText(), "100");
    EXPECT_EQ(f.Caption(), "Found Records:");
    EXPECT_EQ(f.Cell(1, 0), "a NeEdLe in 1000");
    EXPECT_TRUE(f.SelectedRows().empty());
    f.Search("");
    EXPECT_EQ(f.Rows(), 100000);
    EXPECT_EQ(f.Caption(), "Total Records:");
}

TEST(InstantSearch, Above100000WaitsForAPauseInTyping) {
    FilledPage f;
    f.Fill(ManyRecords(100001));
    f.Child<QPushButton>("selectAllButton")->click();
    ASSERT_EQ(f.SelectAllCaption(), "Deselect All");
    f.Search("needle"); // the change alone clears the selection but searches nothing
    EXPECT_EQ(f.SelectAllCaption(), "Select All");
    EXPECT_TRUE(f.SelectedRows().empty());
    EXPECT_EQ(f.Rows(), 100001);
    EXPECT_EQ(f.Caption(), "Total Records:");

    QElapsedTimer clock;
    // Started before the pause begins, so the measured time cannot come out shorter than the pause
    // itself. Only a lower bound is checked, which a slow machine cannot break.
    clock.start();
    f.page->WaitForTypingPause(); // the key release starts the pause
    EXPECT_TRUE(f.page->SearchPending());
    EXPECT_EQ(f.Rows(), 100001);

    // The search starts once the pause is over, not before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.page->SearchPending(); }, 60000));
    EXPECT_GE(clock.elapsed(), SingleEntriesPage::kSearchPauseMs);
    // A search that is no longer pending has started but may still be running; its rows are there
    // once the page is idle.
    ASSERT_TRUE(f.WaitLoaded());
    EXPECT_FALSE(f.page->SearchPending());
    EXPECT_EQ(f.Rows(), 101);
    EXPECT_EQ(f.Caption(), "Found Records:");

    f.Search(""); // clearing shows everything at once
    EXPECT_EQ(f.Rows(), 100001);
    EXPECT_EQ(f.Caption(), "Total Records:");
}

TEST(Selection, SelectAllCaptionCycleAndCtrlA) {
    FilledPage f;
    f.Fill({Record("one"), Record("two"), Record("three")});
    QPushButton* button = f.Child<QPushButton>("selectAllButton");
    button->click();
    EXPECT_EQ(f.SelectAllCaption(), "Deselect All");
    EXPECT_EQ(f.SelectedRows(), (std::vector<int>{0, 1, 2}));
    button->click();
    EXPECT_EQ(f.SelectAllCaption(), "Select All");
    EXPECT_TRUE(f.SelectedRows().empty());

    // Ctrl+A selects the rows without going through the button, so the caption stays "Select All".
    QTest::keyClick(f.List(), Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.SelectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(f.SelectAllCaption(), "Select All");
    // The button follows its caption, not the selection: it still says "Select All", so this click
    // selects although every row is selected already.
    button->click(); // selects all again
    EXPECT_EQ(f.SelectAllCaption(), "Deselect All");
    EXPECT_EQ(f.SelectedRows(), (std::vector<int>{0, 1, 2}));
}

TEST(Selection, PreviewFollowsClicksAndArrowKeys) {
    FilledPage f;
    f.Fill({Record("first\nline two"), Record("second"), Record("third")});
    f.page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.page.get()));
    // Sets the caption to "Deselect All", so that its change after the click on a row can be seen.
    f.Child<QPushButton>("selectAllButton")->click();
    ASSERT_EQ(f.SelectAllCaption(), "Deselect All");

    MessageListView* list = f.List();
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.Preview(), "second");
    EXPECT_EQ(f.SelectAllCaption(), "Select All");

    QTest::keyClick(list, Qt::Key_Down);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.Preview(), "third");
    // Two steps up from row 2 reach row 0, whose preview must keep the line break.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.Preview(), "first\nline two");

    // Below the last row: neither preview nor caption changes.
    f.Child<QPushButton>("selectAllButton")->click();
    // Three pixels above the bottom edge of the viewport, which lies under the last row as long as
    // three rows do not fill the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.Preview(), "first\nline two");
    EXPECT_EQ(f.SelectAllCaption(), "Deselect All");
}

TEST(Page, EnterAndEscapeStayOnThePage) {
    FilledPage f;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(f.page.get(), &enter);
    QCoreApplication::sendEvent(f.page.get(), &escape);
    // QWidget's own handler ignores a key press it has no use for, and an ignored key goes on to
    // the parent. Accepted means the page kept it.
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(f.SearchBox()->accessibleName(), "Instant Search:");
    EXPECT_EQ(f.Child<QWidget>("previewBox")->accessibleName(), "Selected Chat Message:");
    // The buddy ties the caption to the count field, which has no accessible name set in this
    // check.
    EXPECT_EQ(f.Child<QLabel>("countCaption")->buddy(), f.Child<QWidget>("countText"));
    EXPECT_EQ(f.List()->accessibleName(), "Messages");
}

} // namespace
