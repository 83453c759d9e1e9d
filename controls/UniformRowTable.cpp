/*
 * Turns pixels into rows and back from the row height and a pixel offset, and builds hit testing,
 * scrolling, cursor moves and selection on that arithmetic. The offset is a cached reading of the
 * vertical scroll bar: updateGeometries sets the bar's range from the row count and reads the
 * offset again, and scrollContentsBy does the same reading when the bar moves. A new model, row
 * count or row height gets there through RowsChanged. Row times height is worked out in 64 bits,
 * because it can leave the int range long before the row count does.
 */
#include "controls/UniformRowTable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>
#include <algorithm>
#include <climits>

UniformRowTable::UniformRowTable(QWidget* parent) : QTableView(parent), noRows(new QStringListModel(this)) {
    verticalHeader()->setModel(noRows);
    verticalHeader()->hide();
}

// The height is kept at 1 or more because RowAt, RowsInView and OffsetForScrollBar's callers rely
// on it as a divisor or a step.
void UniformRowTable::SetRowHeight(int height) {
    height = std::max(height, 1);
    if (height == rowHeight)
        return;
    rowHeight = height;
    RowsChanged();
}

int UniformRowTable::Rows() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

// Adds the offset to get a position in the whole content, then divides. With 24-pixel rows and an
// offset of 48, y = 30 is position 78, so row 3. The quotient is compared with the row count while
// still 64 bits wide, so the cast cannot cut it.
int UniformRowTable::RowAt(int y) const {
    const qint64 position = qint64(y) + offset;
    if (position < 0)
        return -1;
    const qint64 row = position / rowHeight;
    return row < Rows() ? int(row) : -1;
}

int UniformRowTable::RowTop(int row) const {
    // A row far from the view can lie outside the int range: row 100,000,000 at 24 pixels starts
    // at 2,400,000,000. Clamping keeps it far off on the correct side instead of wrapping round
    // into the view.
    return int(std::clamp(qint64(row) * rowHeight - offset, qint64(INT_MIN), qint64(INT_MAX)));
}

// Counts whole rows, and at least 1 even for an empty table or a view lower than a row, so page
// steps stay positive.
int UniformRowTable::RowsInView(int viewHeight) const {
    return std::max(1, std::min(Rows(), viewHeight / rowHeight));
}

int UniformRowTable::OffsetForScrollBar() const {
    const QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerPixel)
        return bar->value();
    // Scrolling by item, 100 rows of 24 in a view of 250 give a maximum of 90. There the offset is
    // 2400 - 250 = 2150, not 90 * 24 = 2160, which would leave a blank strip under the last row.
    // The test for a maximum above 0 keeps a table that fits from getting a negative offset.
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        return int(std::min(qint64(Rows()) * rowHeight - viewport()->height(), qint64(INT_MAX)));
    return int(std::min(qint64(bar->value()) * rowHeight, qint64(INT_MAX)));
}

void UniformRowTable::setModel(QAbstractItemModel* newModel) {
    QTableView::setModel(newModel);
    // The base call has just given the row header the real model, so the empty one must be put
    // back after it.
    verticalHeader()->setModel(noRows);
    // Deleting the context object drops the connections to the previous model. The QPointer then
    // reads null, so a following call with no model leaves nothing to delete twice.
    delete modelWatch;
    if (newModel != nullptr) {
        modelWatch = new QObject(this);
        // The row header sees no rows and so cannot report a change in their number; these signals
        // take its place.
        const auto changed = [this] { RowsChanged(); };
        connect(newModel, &QAbstractItemModel::modelReset, modelWatch, changed);
        connect(newModel, &QAbstractItemModel::rowsInserted, modelWatch, changed);
        connect(newModel, &QAbstractItemModel::rowsRemoved, modelWatch, changed);
        connect(newModel, &QAbstractItemModel::layoutChanged, modelWatch, changed);
    }
    RowsChanged();
}

// QTableView would hand the selection to the row header too, which takes none but over its own model.
void UniformRowTable::setSelectionModel(QItemSelectionModel* selection) {
    // A change of current row submits the model's pending edits. The old link is cut before the
    // base call, while selectionModel() still returns the old object, and the new one is made
    // after it.
    if (QItemSelectionModel* old = selectionModel())
        disconnect(old, SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model(), SLOT(submit()));
    horizontalHeader()->setSelectionModel(selection);
    QAbstractItemView::setSelectionModel(selection);
    if (selectionModel() != nullptr)
        connect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model(), SLOT(submit()));
}

void UniformRowTable::RowsChanged() {
    updateGeometries();
    viewport()->update();
}

QModelIndex UniformRowTable::indexAt(const QPoint& point) const {
    // A layout still pending could change the offset, so it is carried out before the point is
    // turned into a row.
    const_cast<UniformRowTable*>(this)->executeDelayedItemsLayout();
    const int row = RowAt(point.y());
    const int column = columnAt(point.x());
    if (row < 0 || column < 0)
        return QModelIndex();
    return model()->index(row, column, rootIndex());
}

// The rectangle leaves out the grid line at the right and bottom: a 24-pixel row with a grid gives
// a height of 23. A row scrolled out of view still gets its rectangle, outside the viewport; a
// hidden column gets an empty one.
QRect UniformRowTable::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isColumnHidden(index.column()))
        return QRect();
    const_cast<UniformRowTable*>(this)->executeDelayedItemsLayout();
    const int grid = showGrid() ? 1 : 0;
    return QRect(columnViewportPosition(index.column()), RowTop(index.row()), columnWidth(index.column()) - grid,
                 rowHeight - grid);
}

int UniformRowTable::verticalOffset() const {
    return offset;
}

QSize UniformRowTable::viewportSizeHint() const {
    const QHeaderView* columns = horizontalHeader();
    const qint64 length = qint64(Rows()) * rowHeight;
    return QSize(columns->length(),
                 int(std::min(length + (columns->isHidden() ? 0 : columns->height()), qint64(INT_MAX))));
}

void UniformRowTable::updateGeometries() {
    // Laying out headers and setting ranges can lead back into this method; the flag makes such a
    // nested call return at once.
    if (inGeometries)
        return;
    inGeometries = true;
    QScrollBar* bar = verticalScrollBar();
    const int oldMinimum = bar->minimum();
    const int oldMaximum = bar->maximum();
    const int oldValue = bar->value();
    // QTableView lays out the headers, the margins and the columns' scroll bar. It sees no rows: what it does to the
    // rows' scroll bar is taken back before anyone hears of it, and set right below.
    {
        const QSignalBlocker quiet(bar);
        QTableView::updateGeometries();
        bar->setRange(oldMinimum, oldMaximum);
        bar->setValue(oldValue);
    }
    const QHeaderView* columns = horizontalHeader();
    const qint64 length = qint64(Rows()) * rowHeight;
    const QSize most = maximumViewportSize();
    const bool columnsFit = most.width() >= columns->length();
    // When rows and columns both fit without scroll bars, the largest viewport is the measure, so
    // bars still showing from before do not count against the space.
    const QSize size = columnsFit && most.height() >= length ? most : viewport()->size();
    if (columnsFit && size.width() < columns->length()) {
        // QTableView found the columns fit, not knowing that the rows need a scroll bar beside them.
        int shown = 0;
        // Counts the columns at the end that fit whole, to set the step. In a width of 300 with
        // 90-pixel columns three fit, so a step is 300 / 4 = 75.
        for (int width = 0, visual = columns->count() - 1; visual >= 0; --visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column))
                continue;
            width += columns->sectionSize(column);
            if (width > size.width())
                break;
            ++shown;
        }
        QScrollBar* across = horizontalScrollBar();
        across->setPageStep(size.width());
        across->setRange(0, columns->length() - size.width());
        across->setSingleStep(std::max(size.width() / (std::max(shown, 1) + 1), 2));
    }
    const int inView = RowsInView(size.height());
    // Here the bar counts rows, and below it counts pixels; OffsetForScrollBar must read it in the
    // same unit. A table that fits can give a maximum below 0, which setRange raises to the
    // minimum.
    if (verticalScrollMode() == ScrollPerItem) {
        bar->setRange(0, Rows() - inView);
        bar->setPageStep(inView);
        bar->setSingleStep(1);
    } else {
        bar->setPageStep(size.height());
        bar->setRange(0, int(std::min(length - size.height(), qint64(INT_MAX))));
        bar->setSingleStep(std::max(size.height() / (inView + 1), 2));
    }
    // The offset can change while the bar's value does not, and then no scroll is reported: at
    // value 10, a height going from 24 to 30 moves the offset from 240 to 300.
    const int newOffset = OffsetForScrollBar();
    if (newOffset != offset) {
        offset = newOffset;
        viewport()->update();
    }
    inGeometries = false;
}

void UniformRowTable::scrollContentsBy(int dx, int dy) {
    // Columns, and the automatic scroll that a user's own scrolling cancels, are QTableView's.
    QTableView::scrollContentsBy(dx, 0);
    if (dy == 0)
        return;
    // The distance comes from the two offsets and not from dy, which counts rows when scrolling by
    // item. Even a one-row step can be shorter than a row: with 100 rows of 24 in a view of 250,
    // going from 89 to 90 moves 2136 to 2150, or 14 pixels.
    const int newOffset = OffsetForScrollBar();
    const int pixels = offset - newOffset;
    offset = newOffset;
    if (pixels == 0)
        return;
    viewport()->scroll(0, pixels);
    // With no column header the first row's top grid line was drawn at the old top.
    if (showGrid() && pixels > 0 && horizontalHeader()->isHidden())
        viewport()->update(0, pixels, viewport()->width(), pixels);
}

void UniformRowTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isColumnHidden(index.column()))
        return;
    const QHeaderView* columns = horizontalHeader();
    const int viewWidth = viewport()->width();
    const int left = columns->sectionPosition(index.column());
    const int width = columns->sectionSize(index.column());
    QScrollBar* across = horizontalScrollBar();
    if (hint == PositionAtCenter)
        across->setValue(left - (viewWidth - width) / 2);
    else if (left - columns->offset() < 0 || width > viewWidth)
        across->setValue(left);
    else if (left - columns->offset() + width > viewWidth)
        across->setValue(left - viewWidth + width);

    const int viewHeight = viewport()->height();
    const qint64 top = qint64(index.row()) * rowHeight;
    // EnsureVisible becomes the nearer edge when the row is cut off or out of view. A row wholly
    // in view keeps the hint, and the vertical bar is then left alone.
    if (top - offset < 0 || rowHeight > viewHeight) {
        if (hint == EnsureVisible)
            hint = PositionAtTop;
    } else if (top - offset + rowHeight > viewHeight) {
        if (hint == EnsureVisible)
            hint = PositionAtBottom;
    }
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        int first = index.row();
        if (hint == PositionAtBottom || hint == PositionAtCenter) {
            // The rows above that still fit with this one in the view (or in its upper half).
            const int room = hint == PositionAtCenter ? viewHeight / 2 : viewHeight;
            // The bar's value is the top row, so the rows that fit above are taken off. For row 50
            // in a view of 250 at 24 pixels, the bottom hint takes off 226 / 24 = 9 and starts at
            // 41; the centre hint has room for 125, takes off 101 / 24 = 4 and starts at 46.
            first -= std::clamp(room >= rowHeight ? (room - rowHeight) / rowHeight : 0, 0, first);
        }
        if (hint != EnsureVisible)
            bar->setValue(first);
    } else if (hint == PositionAtTop) {
        bar->setValue(int(top));
    } else if (hint == PositionAtBottom) {
        bar->setValue(int(top) - viewHeight + rowHeight);
    } else if (hint == PositionAtCenter) {
        bar->setValue(int(top) - (viewHeight - rowHeight) / 2);
    }
    update(index);
}

// Columns are handled by visual position, so moves follow the order on screen and step over hidden
// columns; logicalIndex turns the result back at the end. With no rows or no visible column the
// answer is an invalid index.
QModelIndex UniformRowTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QHeaderView* columns = horizontalHeader();
    const auto hidden = [&](int visual) { return isColumnHidden(columns->logicalIndex(visual)); };
    const int bottom = Rows() - 1;
    int right = model()->columnCount(rootIndex()) - 1;
    while (right >= 0 && hidden(right))
        --right;
    if (bottom < 0 || right < 0)
        return QModelIndex();
    int firstColumn = 0;
    while (firstColumn < right && hidden(firstColumn))
        ++firstColumn;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, columns->logicalIndex(firstColumn), rootIndex());

    int row = std::min(current.row(), bottom);
    int column = std::min(columns->visualIndex(current.column()), right);
    // In a right-to-left layout visual positions grow leftwards, so the two arrow keys swap. Next
    // and Previous keep following the column order.
    if (isRightToLeft() && (action == MoveLeft || action == MoveRight))
        action = action == MoveLeft ? MoveRight : MoveLeft;
    switch (action) {
    case MoveUp:
        row = std::max(row - 1, 0);
        break;
    case MoveDown:
        row = std::min(row + 1, bottom);
        break;
    case MovePrevious:
    case MoveLeft: {
        // Previous wraps to the end of the row above, and from the first row to the last.
        int to = column - 1;
        while (to >= 0 && hidden(to))
            --to;
        // Only Previous changes rows here; Left at the first visible column keeps its column.
        if (to < 0 && action == MovePrevious) {
            row = row == 0 ? bottom : row - 1;
            to = right;
        }
        column = to < 0 ? column : to;
        break;
    }
    case MoveNext:
    case MoveRight: {
        int to = column + 1;
        while (to <= right && hidden(to))
            ++to;
        if (to > right && action == MoveNext) {
            row = row == bottom ? 0 : row + 1;
            to = firstColumn;
        }
        column = to > right ? column : to;
        break;
    }
    case MoveHome:
        column = firstColumn;
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        column = right;
        if (modifiers & Qt::ControlModifier)
            row = bottom;
        break;
    case MovePageUp: {
        // Finds the row one view height above the current row's bottom. With 24-pixel rows, a view
        // and an offset of 240, row 20 has its bottom near 263; 23 plus the offset falls in row
        // 10. Above the first row RowAt gives -1, which becomes row 0.
        const int to = RowAt(visualRect(current).bottom() - viewport()->height());
        return model()->index(to < 0 ? 0 : to, current.column(), rootIndex());
    }
    case MovePageDown: {
        const int to = RowAt(visualRect(current).top() + viewport()->height());
        return model()->index(to < 0 ? bottom : to, current.column(), rootIndex());
    }
    }
    const QModelIndex result = model()->index(row, columns->logicalIndex(column), rootIndex());
    return result.isValid() && (model()->flags(result) & Qt::ItemIsEnabled) ? result : QModelIndex();
}

void UniformRowTable::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const bool rightToLeft = isRightToLeft();
    const QRect area = rect.normalized();
    // The corners are swapped for right-to-left so that `first` has the lower visual column. If
    // either corner misses the cells, the selection stays as it is.
    const QModelIndex first = indexAt(QPoint(rightToLeft ? area.right() : area.left(), area.top()));
    const QModelIndex last = indexAt(QPoint(rightToLeft ? area.left() : area.right(), area.bottom()));
    if (selectionModel() == nullptr || !first.isValid() || !last.isValid() ||
        !(model()->flags(first) & Qt::ItemIsEnabled) || !(model()->flags(last) & Qt::ItemIsEnabled))
        return;
    QItemSelection selection;
    const QHeaderView* columns = horizontalHeader();
    // Neighbours on screen need not be neighbours in the model once columns have been moved. With
    // columns shown as 2, 0, 1, a drag over the first two needs a range for 2 and one for 0, as a
    // single range from 0 to 2 would take in column 1.
    if (columns->sectionsMoved()) {
        for (int visual = columns->visualIndex(first.column()); visual <= columns->visualIndex(last.column());
             ++visual) {
            const int column = columns->logicalIndex(visual);
            selection.append(QItemSelectionRange(model()->index(first.row(), column, rootIndex()),
                                                 model()->index(last.row(), column, rootIndex())));
        }
    } else {
        const QItemSelectionRange range(first, last);
        if (!range.isEmpty())
            selection.append(range);
    }
    selectionModel()->select(selection, command);
}

QRegion UniformRowTable::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect view = viewport()->rect();
    const int grid = showGrid() ? 1 : 0;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || !range.isValid())
            continue;
        const int top = RowTop(range.top());
        const int bottom = RowTop(range.bottom()) + rowHeight;
        const int leftColumn = isLeftToRight() ? range.left() : range.right();
        const int rightColumn = isLeftToRight() ? range.right() : range.left();
        const int left = columnViewportPosition(leftColumn);
        const int right = columnViewportPosition(rightColumn) + columnWidth(rightColumn);
        // QRect's corner points are inclusive, hence the 1 taken off, and the grid line is left
        // out as in visualRect. The work is per range, however many rows it spans.
        const QRect area(QPoint(left, top), QPoint(right - 1 - grid, bottom - 1 - grid));
        if (view.intersects(area))
            region += area & view.adjusted(-1, -1, 1, 1);
    }
    return region;
}
