/*
 * Drives a MessageListView with simulated clicks and keys and checks the signals it sends, the
 * rows it reports as selected and the cell text it gives out. The fixture fills a list with five
 * columns and 100 rows and ties it to a recording page. Sort and navigation signals reach the page
 * through queued connections, so a test acts first and then calls page.Deliver(), which handles
 * what is pending, returns it and empties the record. Selection is read through NextSelected,
 * except where Qt's own selection model is the subject.
 */
#include "controls/MessageListView.h"
#include "controls/RowSelectionModel.h"
#include "tests/controls/MessageRecorder.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Message = MessageRecorder::Message;
using Kind = MessageRecorder::Kind;

class MessageListViewTest : public ::testing::Test {
protected:
    // The signals are connected after the columns and rows are in place, so anything sent while
    // the list is filled is not recorded. Showing comes last, and the wait for exposure gives the
    // simulated mouse events a visible window to act on.
    void SetUp() override {
        page.resize(700, 400);
        list = new MessageListView(&page);
        list->setGeometry(0, 0, 700, 400);
        list->ApplyLook();
        const char* captions[] = {"Chat Message", "User Name", "Display Name", "To Contact(owner only)", "Date"};
        for (int i = 0; i < 5; ++i)
            list->InsertColumn(i, QString::fromUtf8(captions[i]), 120);
        // Each cell names its own place: row 3, column 2 reads "r3c2".
        list->SetCellSource(
            [](CellRequest& info) { info.text = QStringLiteral("r%1c%2").arg(info.item).arg(info.subItem); });
        list->SetRowCount(100);
        page.RecordSorts(list, &MessageListView::sortRequested);
        page.Record(list, &MessageListView::navigated, Kind::Navigation);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    // Clicks the middle of a header section. The position and the event both belong to the
    // header's viewport, and the position already counts horizontal scrolling, so no offset is
    // added.
    void ClickHeader(int column) {
        QHeaderView* header = list->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Walks the selection as a caller would: -1 asks for the first selected row, each answer is
    // passed back to get the next, and a negative answer ends the walk. With rows 3 and 5 selected
    // the arguments are -1, 3 and 5, and the last call gives -1.
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (int row = list->NextSelected(-1); row >= 0; row = list->NextSelected(row))
            rows.push_back(row);
        return rows;
    }

    // In the viewport's coordinates, as both the mouse events and HitTest take them. The row must
    // be scrolled into view for a click there to reach it.
    QPoint RowPoint(int row) const { return QPoint(20, list->RowTop(row) + list->RowHeight() / 2); }

    MessageRecorder page;
    MessageListView* list = nullptr;
};

TEST_F(MessageListViewTest, HeaderClicksRequestSortsAndMarkTheColumn) {
    // The steps build on each other, so their order matters. Repeated clicks on column 4 alternate
    // between descending and ascending, and a new column starts descending. The reset stands
    // between two clicks on column 1: without it the second would ask for ascending, with it the
    // column starts over at descending.
    const struct {
        int click; // -1: ResetSortState
        int requestedColumn;
        bool descending;
        int markColumn; // -1: no mark
        Qt::SortOrder markOrder;
    } steps[] = {
        {4, 4, true, 4, Qt::DescendingOrder},    {4, 4, false, 4, Qt::AscendingOrder},
        {4, 4, true, 4, Qt::DescendingOrder},    {1, 1, true, 1, Qt::DescendingOrder},
        {-1, -1, true, -1, Qt::DescendingOrder}, {1, 1, true, 1, Qt::DescendingOrder},
    };
    QHeaderView* header = list->horizontalHeader();
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        SCOPED_TRACE(i);
        // A reset takes the mark away but must not ask the page for a sort.
        if (step.click < 0) {
            list->ResetSortState();
            EXPECT_TRUE(page.Deliver().empty());
        } else {
            ClickHeader(step.click);
            const std::vector<Message> expected{{Kind::Sort, step.requestedColumn, step.descending}};
            EXPECT_EQ(page.Deliver(), expected);
        }
        EXPECT_EQ(list->sortColumn, step.markColumn);
        EXPECT_EQ(header->isSortIndicatorShown(), step.markColumn >= 0);
        // With no mark shown, the header's section and order are of no interest, so they are
        // compared only for a marked column.
        if (step.markColumn >= 0) {
            EXPECT_EQ(header->sortIndicatorSection(), step.markColumn);
            EXPECT_EQ(header->sortIndicatorOrder(), step.markOrder);
        }
    }
}

TEST_F(MessageListViewTest, ABaseListThatDeclinesTheSortKeepsItsMark) {
    // Lives on the stack although the page is its parent: it is destroyed when the test body ends,
    // before the page, and so leaves the page's children in time.
    SortableList plain(&page);
    plain.InsertColumn(0, QStringLiteral("A"), 80);
    plain.InsertColumn(1, QStringLiteral("B"), 80);
    plain.setGeometry(0, 0, 300, 200);
    plain.show();
    // The false means not descending, so the mark starts out ascending on column 1.
    plain.ShowSortMark(1, false);
    QHeaderView* header = plain.horizontalHeader();
    // QHeaderView flips its indicator by itself when the marked section is clicked. The order must
    // still be ascending afterwards, so the list has to undo that flip when nobody takes the sort.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(page.Deliver().empty());
}

TEST_F(MessageListViewTest, NavigationKeysSignalOnceEach) {
    const struct {
        Qt::Key key;
        bool posts;
    } keys[] = {
        {Qt::Key_PageUp, true}, {Qt::Key_PageDown, true}, {Qt::Key_End, true},     {Qt::Key_Home, true},
        {Qt::Key_Up, true},     {Qt::Key_Down, true},     {Qt::Key_Left, false},   {Qt::Key_Right, false},
        {Qt::Key_Space, false}, {Qt::Key_Delete, false},  {Qt::Key_Return, false}, {Qt::Key_A, false},
    };
    // Row 50 leaves room both ways for the first keys. After Home the current row is 0, so Up has
    // nowhere to go, yet it must signal: the signal follows the key, not a change of row.
    list->setCurrentIndex(list->model()->index(50, 0));
    for (const auto& k : keys) {
        for (bool autoRepeat : {false, true}) {
            // Built by hand because QTest's key functions do not set the auto-repeat flag. No
            // release is sent, so the press alone has to cause the signal, and a held key must
            // signal for each repeat.
            QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString(), autoRepeat);
            QCoreApplication::sendEvent(list, &press);
            const std::vector<Message> expected =
                k.posts ? std::vector<Message>{{Kind::Navigation}} : std::vector<Message>{};
            EXPECT_EQ(page.Deliver(), expected) << "key " << k.key << (autoRepeat ? " repeated" : "");
        }
    }
}

TEST_F(MessageListViewTest, ThePageSeesTheMovedSelection) {
    list->setCurrentIndex(list->model()->index(10, 0));
    // NextSelected gives -1 for an empty selection, so -2 can only mean that no message was
    // handled.
    int selectedWhenHandled = -2;
    // Runs inside Deliver, at the moment a page would react. If row 10 were still selected after
    // Down, this would give 10 instead of 11.
    page.onMessage = [&](const Message&) { selectedWhenHandled = list->NextSelected(-1); };
    const struct {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_Down, 11}, {Qt::Key_End, list->RowCount() - 1}, {Qt::Key_Home, 0}};
    for (const auto& move : moves) {
        QTest::keyClick(list, move.key);
        page.Deliver();
        EXPECT_EQ(selectedWhenHandled, move.row) << QTest::toString(move.key);
    }
}

TEST_F(MessageListViewTest, CtrlASelectsAMillionRowsWithoutSignalling) {
    list->SetRowCount(1000000);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(page.Deliver().empty());
    const std::vector<int> rows = SelectedRows();
    // Stops the test on a wrong size, since front() and back() need a vector that is not empty.
    ASSERT_EQ(rows.size(), 1000000u);
    EXPECT_EQ(rows.front(), 0);
    EXPECT_EQ(rows.back(), 999999);
    EXPECT_EQ(list->NextSelected(-1), 0);
    // Both sides of the end: the row before the last still finds the last one, and the last row
    // finds nothing.
    EXPECT_EQ(list->NextSelected(999998), 999999);
    EXPECT_EQ(list->NextSelected(999999), -1);

    // A new row count keeps nothing of the old selection.
    list->SetRowCount(10);
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_EQ(list->NextSelected(-1), -1);
}

TEST_F(MessageListViewTest, ScatteredSelections) {
    QItemSelectionModel* selection = list->selectionModel();
    // Whole rows, both ends included: the range runs from column 0 to column 4, the last of the
    // five columns.
    const auto rows = [&](int top, int bottom) {
        return QItemSelection(list->model()->index(top, 0), list->model()->index(bottom, 4));
    };
    // 5-7 and 6-9 join to 5-9, then 3 and 99 are added and 8 is taken out, which leaves 3, 5, 6,
    // 7, 9 and 99. The Ctrl+click below adds row 1. The overlap must not report rows 6 and 7
    // twice.
    selection->select(rows(5, 7), QItemSelectionModel::Select);
    selection->select(rows(6, 9), QItemSelectionModel::Select); // overlaps
    selection->select(rows(3, 3), QItemSelectionModel::Select);
    selection->select(rows(99, 99), QItemSelectionModel::Select);
    selection->select(rows(8, 8), QItemSelectionModel::Deselect); // splits a range
    // Ctrl+click toggles one more row through the view itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(1));

    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 3, 5, 6, 7, 9, 99}));
    // The row asked about need not be selected itself: 8 lies in the gap and still leads to 9, as
    // 7 does.
    const std::pair<int, int> next[] = {{-1, 1}, {1, 3}, {3, 5}, {5, 6}, {7, 9}, {8, 9}, {9, 99}, {99, -1}};
    for (const auto& [after, expected] : next)
        EXPECT_EQ(list->NextSelected(after), expected) << "after " << after;

    list->SetAllSelected(false);
    EXPECT_TRUE(SelectedRows().empty());
    list->SetAllSelected(true);
    EXPECT_EQ(SelectedRows().size(), 100u);
}

// A screen reader asks Qt's own record for the selected rows: while one is active it is told every one of them.
TEST_F(MessageListViewTest, AnActiveScreenReaderSeesEverySelectedRow) {
    // Reads the rows from Qt's selection model rather than from NextSelected. They are sorted
    // because selectedRows() promises no order.
    const auto readerRows = [&] {
        std::vector<int> rows;
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Row 2 alone, then 5 added, then Shift extends from 5 to 7 while 2 stays selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(5));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(7));
    ASSERT_EQ(SelectedRows(), (std::vector<int>{2, 5, 6, 7}));
    EXPECT_EQ(readerRows(), std::vector<int>{7}) << "no reader: only the current row";

    // As the platform tells when a reader starts (the offscreen platform has none to start).
    QAccessible::ActivationObserver* reader = qobject_cast<RowSelectionModel*>(list->selectionModel());
    // The calls below go through this pointer, so the test must stop here if the list uses another
    // kind of selection model.
    ASSERT_NE(reader, nullptr);
    reader->accessibilityActiveChanged(true);
    // Nothing was selected in between, so the rows chosen before the reader started must be filled
    // in by the activation itself.
    EXPECT_EQ(readerRows(), (std::vector<int>{2, 5, 6, 7})) << "a reader that starts later";
    // Takes row 6 out and also makes it the current row. Selecting all does not move the current
    // row, which is why 6 is what remains once the reader has gone.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(6));
    EXPECT_EQ(readerRows(), (std::vector<int>{2, 5, 7}));
    list->SetAllSelected(true);
    EXPECT_EQ(readerRows().size(), 100u);
    reader->accessibilityActiveChanged(false);
    EXPECT_EQ(readerRows(), std::vector<int>{6}) << "the reader gone: only the current row again";
}

TEST_F(MessageListViewTest, CellTextIsCutToTheBuffer) {
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString texts[] = {QString(10, 'x'), QString(259, 'x'), QString(260, 'x'), QString(300, 'x'),
                             QString(258, 'x') + smile};
    // With a textMax of 260 at most 259 units are shown. The last text has 258 x and a two-unit
    // smile: a cut at 259 would keep half of the pair, so the whole smile is dropped and 258
    // remain.
    const int expected[] = {10, 259, 259, 259, 258};
    list->SetCellSource([&](CellRequest& info) {
        EXPECT_EQ(info.textMax, 260);
        EXPECT_TRUE(info.wantText);
        info.text = texts[info.item];
    });
    // One row for each text, so that info.item stays a valid index into texts.
    list->SetRowCount(static_cast<int>(std::size(texts)));
    for (int row = 0; row < static_cast<int>(std::size(texts)); ++row) {
        const QModelIndex index = list->model()->index(row, 2);
        const QString shown = index.data(Qt::DisplayRole).toString();
        EXPECT_EQ(shown.size(), expected[row]) << "row " << row;
        EXPECT_EQ(shown, texts[row].left(expected[row]));
        // Screen readers must get the same shortened text as the one displayed.
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), shown);
    }
    EXPECT_EQ(list->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("To Contact(owner only)"));
}

TEST_F(MessageListViewTest, ClicksHitTestsAndActivation) {
    list->SetRowCount(5);
    int selectedAtClick = -2;
    QPoint clickedAt;
    // Connected directly, unlike the page's recordings: the lambda runs while the signal is being
    // sent, so it shows that the selection has already moved by then.
    QObject::connect(list, &SortableList::listClicked, [&](const QPoint& at) {
        clickedAt = at;
        selectedAtClick = list->NextSelected(-1);
    });
    std::vector<int> activated;
    QObject::connect(list, &SortableList::listActivated, [&](int row) { activated.push_back(row); });

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(2));
    EXPECT_EQ(clickedAt, RowPoint(2));
    EXPECT_EQ(selectedAtClick, 2);
    EXPECT_EQ(list->HitTest(RowPoint(2)), 2);
    // Five row heights below the top of row 4, the last row, so the point lies in the empty space
    // under the rows.
    EXPECT_EQ(list->HitTest(QPoint(20, list->RowTop(4) + 5 * list->RowHeight())), -1);

    // A double-click arrives after the press and release of its first click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(3));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(3));
    QTest::keyClick(list, Qt::Key_Return);
    // One 3 comes from the double-click and one from Return on the current row. The single clicks
    // on rows 2 and 3 activate nothing.
    EXPECT_EQ(activated, (std::vector<int>{3, 3}));
}

} // namespace
