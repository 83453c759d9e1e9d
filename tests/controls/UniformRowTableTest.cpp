// The uniform-row table must look and behave as QTableView with rows of one height: both views are driven the same
// way over one model and compared (pictures, hit tests, scroll bars, cursor, selection).
#include "controls/UniformRowTable.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A flat model that computes its text from the index, so even 100000 rows need no storage.
class CountedRows : public QAbstractTableModel {
public:
    // The reset makes each attached view drop its selection and current cell, so both start again
    // from the same state.
    void SetRows(int count) {
        beginResetModel();
        rows = count;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    // Row 20 reads "row 20 www", as 20 % 17 is 3, and row 17 has no w at all. The text does not
    // depend on the column. Other roles stay empty, which leaves fonts, colours and alignment to
    // the views.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return QVariant();
        // Widths differ by row, so that fitting a column to its contents depends on which rows are measured.
        return QStringLiteral("row %1 %2").arg(index.row()).arg(QString(index.row() % 17, QLatin1Char('w')));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return QStringLiteral("Column %1").arg(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    int rows = 0;
};

// One set of appearance settings; the whole suite runs once for each of them.
struct Look {
    bool grid;
    bool alternate;
    int width; // of the views
};

class UniformRowTableTest : public ::testing::TestWithParam<Look> {
protected:
    static constexpr int kRowHeight = 21;

    void SetUp() override {
        model.SetRows(300);
        // The casts give the list one element type, which the loop needs, and both views get the
        // same settings through the common base class.
        for (QTableView* view : {static_cast<QTableView*>(&plain), static_cast<QTableView*>(&uniform)}) {
            // The model comes first, because the header has no sections to resize until it knows
            // the columns.
            view->setModel(&model);
            // Neither has the focus (only one could), so both draw their current cell alike.
            view->setFocusPolicy(Qt::NoFocus);
            view->setParent(&host);
            view->verticalHeader()->hide();
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
            view->setWordWrap(false);
            view->setShowGrid(GetParam().grid);
            view->setAlternatingRowColors(GetParam().alternate);
            // Widths 90, 100 and 110, so the columns end at 90, 190 and 300. ExpectSame picks its
            // x positions around these edges.
            for (int column = 0; column < 3; ++column)
                view->horizontalHeader()->resizeSection(column, 90 + 10 * column);
            view->resize(GetParam().width, 240);
        }
        // The plain view stays at the top and is 240 high, so the two do not overlap within the
        // 600 pixels of the host.
        uniform.move(0, 300);
        host.resize(800, 600);
        host.setFocusPolicy(Qt::StrongFocus);
        host.show();
        host.setFocus();
        // The plain view takes its row height from its vertical header, even a hidden one. Fixed
        // sections, no minimum and the shared default height give it the same rows that
        // SetRowHeight gives the other view; with different heights no comparison below could
        // hold.
        plain.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        plain.verticalHeader()->setMinimumSectionSize(0);
        plain.verticalHeader()->setDefaultSectionSize(kRowHeight);
        uniform.SetRowHeight(kRowHeight);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Compares the state of the two views first and their pictures last. The step names the
    // failure and the saved pictures.
    void ExpectSame(const char* step) {
        SCOPED_TRACE(step);
        // Handling one event may post another, for instance when a scroll bar appears and changes
        // the space for the rows, so a single round might compare views that are still settling.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        const QScrollBar* a = plain.verticalScrollBar();
        const QScrollBar* b = uniform.verticalScrollBar();
        EXPECT_EQ(a->maximum(), b->maximum());
        EXPECT_EQ(a->value(), b->value());
        EXPECT_EQ(a->pageStep(), b->pageStep());
        EXPECT_EQ(a->isVisible(), b->isVisible());
        EXPECT_EQ(plain.horizontalScrollBar()->maximum(), uniform.horizontalScrollBar()->maximum());
        EXPECT_EQ(plain.horizontalScrollBar()->isVisible(), uniform.horizontalScrollBar()->isVisible());
        EXPECT_EQ(plain.currentIndex(), uniform.currentIndex());
        // Compares the lists of ranges, which is stricter than the same rows: the ranges must also
        // be split and ordered alike.
        EXPECT_EQ(plain.selectionModel()->selection(), uniform.selectionModel()->selection());
        // Starts above the viewport and goes on past its bottom, so points without a cell are
        // compared too. A step of 7 tests each 21-pixel row in view three times.
        for (int y = -3; y < plain.viewport()->height() + 30; y += 7) {
            for (int x : {0, 45, 89, 95, 250, GetParam().width - 5}) {
                const QModelIndex at = plain.indexAt(QPoint(x, y));
                // Stops at the first difference instead of reporting every point after it. Only
                // this comparison ends, without its pictures; the calling test goes on.
                ASSERT_EQ(at, uniform.indexAt(QPoint(x, y))) << x << "," << y;
                if (at.isValid()) {
                    ASSERT_EQ(plain.visualRect(at), uniform.visualRect(at)) << x << "," << y;
                }
            }
        }
        const QImage expected = plain.grab().toImage();
        const QImage actual = uniform.grab().toImage();
        EXPECT_TRUE(expected == actual) << "the pictures differ";
        if (expected != actual && qEnvironmentVariableIsSet("TALVORO_KEEP_PICTURES")) {
            expected.save(QStringLiteral("/tmp/plain-%1.png").arg(step));
            actual.save(QStringLiteral("/tmp/uniform-%1.png").arg(step));
        }
    }

    // QTest sends the key straight to the widget it is given, so the views act on it although
    // neither has the focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&plain, Qt::Key(key), modifiers);
        QTest::keyClick(&uniform, Qt::Key(key), modifiers);
    }

    // Each view is asked for its own rectangle of the cell. The row must be in view, or the click
    // would fall outside the viewport.
    void Click(int row, Qt::KeyboardModifiers modifiers, int column = 0) {
        const QModelIndex index = model.index(row, column);
        QTest::mouseClick(plain.viewport(), Qt::LeftButton, modifiers, plain.visualRect(index).center());
        QTest::mouseClick(uniform.viewport(), Qt::LeftButton, modifiers, uniform.visualRect(index).center());
    }

    void ScrollTo(int value) {
        plain.verticalScrollBar()->setValue(value);
        uniform.verticalScrollBar()->setValue(value);
    }

    CountedRows model;
    QWidget host;
    QTableView plain;
    UniformRowTable uniform;
};

TEST_P(UniformRowTableTest, ScrollsAndPaintsAsTheTableView) {
    ExpectSame("at the top");
    // Shift extends from 3 to 6 and Ctrl adds row 1, so the pictures show two separate blocks of
    // chosen rows.
    Click(3, Qt::NoModifier);
    Click(6, Qt::ShiftModifier);
    Click(1, Qt::ControlModifier);
    ExpectSame("rows chosen");
    for (int value : {1, 7, 150, plain.verticalScrollBar()->maximum() - 1, plain.verticalScrollBar()->maximum()}) {
        ScrollTo(value);
        ExpectSame(qPrintable(QStringLiteral("scrolled to %1").arg(value)));
    }
    // Fewer rows while at the end, then fewer than fit, then none, then many again.
    for (int rows : {250, 5, 0, 100000}) {
        model.SetRows(rows);
        ExpectSame(qPrintable(QStringLiteral("%1 rows").arg(rows)));
        // The maximum is read afresh for the new row count, and the comparison just before has
        // shown that both views share it. For 5 rows, 105 pixels high, and for none there is
        // nothing to scroll.
        ScrollTo(plain.verticalScrollBar()->maximum());
        ExpectSame(qPrintable(QStringLiteral("%1 rows, at the end").arg(rows)));
    }
    // The columns need 300 pixels, so only the width of 200 brings up the horizontal scroll bar,
    // which also takes height from the rows.
    for (int width : {430, 200, 700}) {
        plain.resize(width, 180);
        uniform.resize(width, 180);
        ExpectSame(qPrintable(QStringLiteral("resized to %1").arg(width)));
    }
}

TEST_P(UniformRowTableTest, KeysMoveTheCursorAndTheViewAsTheTableView) {
    // The keys run on from one another, starting with no current cell. Right leads to column 1,
    // and the three Tabs then cross the end of the three-column row into the next one. After
    // Ctrl+Home the remaining keys push against the top of the table.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {Qt::Key_Down, Qt::NoModifier},        {Qt::Key_Down, Qt::ShiftModifier},   {Qt::Key_PageDown, Qt::NoModifier},
        {Qt::Key_PageDown, Qt::ShiftModifier}, {Qt::Key_Right, Qt::NoModifier},     {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},         {Qt::Key_Tab, Qt::NoModifier},       {Qt::Key_Backtab, Qt::NoModifier},
        {Qt::Key_End, Qt::ControlModifier},    {Qt::Key_Up, Qt::ShiftModifier},     {Qt::Key_Down, Qt::NoModifier},
        {Qt::Key_PageUp, Qt::NoModifier},      {Qt::Key_PageUp, Qt::ShiftModifier}, {Qt::Key_Home, Qt::NoModifier},
        {Qt::Key_End, Qt::NoModifier},         {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_Up, Qt::NoModifier},          {Qt::Key_Backtab, Qt::NoModifier},   {Qt::Key_PageUp, Qt::NoModifier},
    };
    // Names each key by its place in the table, counted from 0: "key 9" is Ctrl+End.
    int step = 0;
    for (const auto& key : keys) {
        Key(key.key, key.modifiers);
        ExpectSame(qPrintable(QStringLiteral("key %1").arg(step++)));
    }
}

TEST_P(UniformRowTableTest, FitsAColumnToTheRowsAroundTheViewAsTheTableView) {
    model.SetRows(5000);
    // Qt measures only a limited number of rows around the visible ones, so the fitted width can
    // change with the scroll position. The start, the middle and the end each have other rows
    // nearby.
    for (int value : {0, 2000, plain.verticalScrollBar()->maximum()}) {
        ScrollTo(value);
        for (int column = 0; column < 3; ++column) {
            plain.resizeColumnToContents(column);
            uniform.resizeColumnToContents(column);
            EXPECT_EQ(plain.columnWidth(column), uniform.columnWidth(column)) << value << " " << column;
        }
        ExpectSame(qPrintable(QStringLiteral("fitted at %1").arg(value)));
    }
}

// Screen readers ask Qt's accessible table, which answers from the view's geometry.
TEST_P(UniformRowTableTest, ScreenReadersReadTheSameTable) {
    // Brings rows 43 and 45 into view, as Click needs.
    ScrollTo(40);
    Click(43, Qt::NoModifier);
    Click(45, Qt::ShiftModifier);
    ExpectSame("rows chosen");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&plain);
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(&uniform);
    // Everything below goes through these pointers, so the test stops if either view is not
    // offered as a table.
    ASSERT_TRUE(a && a->tableInterface() && b && b->tableInterface());
    EXPECT_EQ(a->role(), b->role());
    EXPECT_EQ(a->childCount(), b->childCount());
    EXPECT_EQ(a->tableInterface()->rowCount(), b->tableInterface()->rowCount());
    EXPECT_EQ(a->tableInterface()->selectedRowCount(), b->tableInterface()->selectedRowCount());
    // Accessible rectangles are in screen coordinates, and the views stand at different places in
    // the host. This is the distance from the plain view to the other one, 300 pixels down.
    const QPoint shift = uniform.mapToGlobal(QPoint()) - plain.mapToGlobal(QPoint());
    // Both sides must give an element or both none. Two missing elements count as equal, and there
    // is nothing more to compare.
    const auto same = [&](QAccessibleInterface* x, QAccessibleInterface* y, const char* where) {
        ASSERT_EQ(x == nullptr, y == nullptr) << where;
        if (x == nullptr)
            return;
        EXPECT_EQ(x->text(QAccessible::Name), y->text(QAccessible::Name)) << where;
        EXPECT_EQ(x->rect().translated(shift), y->rect()) << where;
        EXPECT_EQ(x->state().invisible, y->state().invisible) << where;
        EXPECT_EQ(x->state().selected, y->state().selected) << where;
    };
    // Rows 0 and 299 are scrolled far out of view, so the invisible state is compared as well; 43
    // and 45 are the ends of the chosen block.
    for (int row : {0, 40, 43, 45, 52, 299}) {
        for (int column = 0; column < 3; ++column)
            same(a->tableInterface()->cellAt(row, column), b->tableInterface()->cellAt(row, column),
                 qPrintable(QStringLiteral("cell %1,%2").arg(row).arg(column)));
    }
    // Runs over the height of the whole view, not just its viewport, so the horizontal header is
    // asked about as well. An x of 60 lies in the first column.
    for (int y = 0; y < plain.height(); y += 9) {
        const QPoint at = plain.mapToGlobal(QPoint(60, y));
        same(a->childAt(at.x(), at.y()), b->childAt(at.x() + shift.x(), at.y() + shift.y()),
             qPrintable(QStringLiteral("at %1").arg(y)));
    }
}

// The grid and the alternating colours each alone at 360 pixels, then both together at 700, where
// much space stays empty to the right of the columns.
INSTANTIATE_TEST_SUITE_P(Looks, UniformRowTableTest,
                         ::testing::Values(Look{true, false, 360}, Look{false, true, 360}, Look{true, true, 700}));

} // namespace
