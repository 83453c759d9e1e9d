// How a UniformRowTable draws its cells and grid, and how wide a column's contents are: as QTableView does, with
// each row's place worked out from the one row height.
#include "controls/UniformRowTable.h"

#include <QBitArray>
#include <QCursor>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace {

// The first and last visual columns under the viewport's x from left to right, left to right as shown; a side
// beyond the columns stands for the first or the last.
std::pair<int, int> VisualColumnsAt(const QHeaderView& columns, int left, int right, bool rightToLeft) {
    // visualIndexAt gives -1 beyond the columns: at x = 500 with 300 pixels of columns, the right
    // side becomes the last column. The swap comes first, so that each missing side is replaced by
    // the correct end.
    int first = columns.visualIndexAt(left);
    int last = columns.visualIndexAt(right);
    if (rightToLeft)
        std::swap(first, last);
    if (first < 0)
        first = 0;
    if (last < 0)
        last = columns.count() - 1;
    return {first, last};
}

} // namespace

// Works through the rectangles of the region to repaint, finding the rows and columns under each
// by arithmetic, so the cost follows what is shown and not the row count. Cells go through
// DrawCell, then DrawGrid adds the lines.
void UniformRowTable::paintEvent(QPaintEvent* event) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QHeaderView* columns = horizontalHeader();
    const int rows = Rows();
    if (columns->count() == 0 || rows == 0 || itemDelegate() == nullptr)
        return;
    const bool grid = showGrid();
    GridLook gridLook;
    if (grid) {
        const QRgb colour = QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
        gridLook.pen = QPen(QColor::fromRgba(colour), 1, gridStyle());
        gridLook.outerEdges = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    }
    const int gridSize = grid ? 1 : 0;
    const bool alternate = alternatingRowColors();
    const bool rightToLeft = isRightToLeft();
    // The cell under the mouse, for styles that mark it.
    QModelIndex hovered;
    if (viewport()->testAttribute(Qt::WA_Hover) && viewport()->underMouse())
        hovered = indexAt(viewport()->mapFromGlobal(QCursor::pos()));

    // Left to right this is the last content pixel; right to left it is the content's extent, to
    // be taken from the viewport's width. With 300 pixels of columns in a viewport of 500,
    // unscrolled, the content ends at 299 or begins at 200.
    const int contentRight = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int contentBottom = RowTop(rows - 1) + rowHeight - 1;
    const int firstRow = std::max(RowAt(0), 0);
    // RowAt gives -1 when the rows end above the bottom of the view, and the last row then stands
    // in.
    int lastRow = RowAt(viewport()->height());
    if (lastRow < 0)
        lastRow = rows - 1;
    const auto [firstColumn, lastColumn] = VisualColumnsAt(*columns, 0, columns->width(), rightToLeft);
    const int columnsShown = lastColumn - firstColumn + 1;
    // A cell reaching into two parts of the region is drawn once.
    QBitArray drawn((lastRow - firstRow + 1) * columnsShown);

    for (QRect area : event->region()) {
        // Cut to the content, or grid lines would run on into the blank space. A rectangle wholly
        // in the blank space becomes invalid and is skipped.
        area.setBottom(std::min(area.bottom(), contentBottom));
        if (rightToLeft)
            area.setLeft(std::max(area.left(), viewport()->width() - contentRight));
        else
            area.setRight(std::min(area.right(), contentRight));
        if (!area.isValid())
            continue;
        const auto [left, right] = VisualColumnsAt(*columns, area.left(), area.right(), rightToLeft);
        const int top = RowAt(area.top());
        int bottom = RowAt(area.bottom());
        if (bottom < 0)
            bottom = rows - 1;
        if (top < 0 || top > bottom)
            continue;

        for (int row = top; row <= bottom; ++row) {
            const int rowTop = RowTop(row);
            // Striping goes by the row's number, so a row keeps its shade while it scrolls.
            if (alternate)
                option.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);
            for (int visual = left; visual <= right; ++visual) {
                // One bit per shown cell, row by row. With first row 10 and four columns from
                // visual 2, the cell at row 12, visual 3 has bit 2 * 4 + 3 - 2 = 9.
                const qsizetype bit = qsizetype(row - firstRow) * columnsShown + visual - firstColumn;
                if (bit < 0 || bit >= drawn.size() || drawn.testBit(bit))
                    continue;
                drawn.setBit(bit);
                const int column = columns->logicalIndex(visual);
                if (columns->isSectionHidden(column))
                    continue;
                const QModelIndex index = model()->index(row, column, rootIndex());
                if (!index.isValid())
                    continue;
                // Right to left, the grid line lies on the column's left edge, so the cell starts
                // one pixel further in.
                option.rect = QRect(columnViewportPosition(column) + (grid && rightToLeft ? 1 : 0), rowTop,
                                    columnWidth(column) - gridSize, rowHeight - gridSize);
                DrawCell(painter, option, index, hovered);
            }
        }
        // Done for each rectangle even where its cells were drawn already, since the lines reach
        // only as far as the rectangle.
        if (grid)
            DrawGrid(painter, gridLook, area, top, bottom, left, right);
    }
}

// The option is passed by value, so a selected, hovered or focused state set for one cell does not
// carry over to the next.
void UniformRowTable::DrawCell(QPainter& painter, QStyleOptionViewItem option, const QModelIndex& index,
                               const QModelIndex& hovered) const {
    if (selectionModel() != nullptr && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (index == hovered)
        option.state |= QStyle::State_MouseOver;
    // In a disabled view the cells stay disabled whatever the model says; in an enabled one the
    // item's own flag decides.
    if (option.state & QStyle::State_Enabled) {
        const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
        option.state.setFlag(QStyle::State_Enabled, enabled);
        option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
    }
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
        option.state |= QStyle::State_HasFocus;
    // The row panel is painted first because the delegate draws on top of it.
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

void UniformRowTable::DrawGrid(QPainter& painter, const GridLook& look, const QRect& area, int top, int bottom,
                               int left, int right) const {
    const QPen old = painter.pen();
    painter.setPen(look.pen);
    for (int row = top; row <= bottom; ++row) {
        // The line takes the row's last pixel, which the cell's rectangle leaves free: a 24-pixel
        // row at 48 has its cell on 48 to 70 and its line on 71. The half-pixel shift puts the
        // line on the pixel's centre.
        const int y = RowTop(row) + rowHeight - 1;
        painter.drawLine(QLineF(area.left(), y, area.right(), y).translated(0.5, 0.5));
    }
    const QHeaderView* columns = horizontalHeader();
    for (int visual = left; visual <= right; ++visual) {
        const int column = columns->logicalIndex(visual);
        if (columns->isSectionHidden(column))
            continue;
        int x = columnViewportPosition(column);
        if (!isRightToLeft())
            x += columnWidth(column) - 1;
        painter.drawLine(QLineF(x, area.top(), x, area.bottom()).translated(0.5, 0.5));
    }
    if (look.outerEdges && columns->isHidden()) {
        // Without a column header nothing above closes off the top row, so its upper edge is
        // drawn, provided the rectangle begins exactly there.
        const int y = RowTop(top);
        if (y == area.top())
            painter.drawLine(area.left(), y, area.right(), y);
    }
    if (look.outerEdges) {
        // The row header is always hidden: the first column's outer edge.
        const int column = columns->logicalIndex(left);
        if (!columns->isSectionHidden(column)) {
            int x = columnViewportPosition(column);
            if (!isLeftToRight())
                x += columnWidth(left) - 1;
            if (x == (isLeftToRight() ? area.left() : area.right()))
                painter.drawLine(x, area.top(), x, area.bottom());
        }
    }
    // The same painter goes on to the cells of the next rectangle, so the grid's pen must not stay
    // set.
    painter.setPen(old);
}

int UniformRowTable::sizeHintForColumn(int column) const {
    if (model() == nullptr)
        return -1;
    ensurePolished();
    // The shown rows first, then alternately above and below them, as many as the header's precision allows.
    const int precision = horizontalHeader()->resizeContentsPrecision();
    const int last = Rows() - 1;
    const int top = std::max(RowAt(0), 0);
    int bottom = RowAt(viewport()->height());
    // A view that is not visible has no shown rows to go by, so rows are taken from the top down
    // to the last, within the precision.
    if (!isVisible() || bottom < 0)
        bottom = last;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    int processed = 0;
    const auto measure = [&](int row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
        ++processed;
    };
    int row = top;
    for (; row <= bottom; ++row) {
        measure(row);
        // A precision of 0 never matches here, as the count is at least 1 by now, so the shown
        // rows are all measured. Setting the count back to 0 below then keeps the second loop from
        // running. A precision of -1 never matches in either loop, so every row is measured.
        if (processed == precision)
            break;
    }
    int above = top;
    int below = row - 1;
    if (precision == 0)
        processed = 0;
    while (processed != precision && (above > 0 || below < last)) {
        // An odd count goes up and an even one down, until one side runs out. With precision 5 and
        // rows 10 to 12 shown, the count is 3, so row 9 comes next, then row 13, and the loop
        // ends.
        if ((processed % 2 && above > 0) || below == last)
            measure(--above);
        else
            measure(++below);
    }
    // The extra pixel is the one the grid line takes from the cell's width.
    return showGrid() ? hint + 1 : hint;
}
