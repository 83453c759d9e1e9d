#include "controls/SortableList.h"

#include <QSignalBlocker>

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>
#include <utility>

SortableList::SortableList(QWidget* parent) : QTableView(parent), listModel(new OwnerDataModel(this)) {
    setModel(listModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A form creates the control with its parent: that is when the look is set, as when a dialog binds it.
    ApplyLook();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &SortableList::OnColumnClick);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit listActivated(index.row());
    });
}

void SortableList::ApplyLook() {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row sizes are never measured: a million rows cost no more than ten.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(RowHeight());
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The selection keeps its colours when the list loses the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

int SortableList::RowHeight() const {
    return fontMetrics().height() + 6;
}

void SortableList::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(RowHeight());
}

void SortableList::InsertColumn(int index, const QString& caption, int width) {
    index = std::clamp(index, 0, listModel->columnCount());
    listModel->InsertColumn(index, caption);
    horizontalHeader()->resizeSection(index, width);
}

void SortableList::SetRowCount(int count) {
    listModel->SetRowCount(count);
}

int SortableList::RowCount() const {
    return listModel->rowCount();
}

void SortableList::SetCellSource(std::function<void(CellRequest&)> handler) {
    listModel->SetCellSource(std::move(handler));
}

void SortableList::RepaintAll() {
    viewport()->update();
}

void SortableList::SetAllSelected(bool selected) {
    QItemSelectionModel* selection = selectionModel();
    if (!selected) {
        selection->clearSelection();
        return;
    }
    const int rows = listModel->rowCount();
    const int columns = listModel->columnCount();
    if (rows == 0 || columns == 0)
        return;
    const QItemSelection all(listModel->index(0, 0), listModel->index(rows - 1, columns - 1));
    selection->select(all, QItemSelectionModel::ClearAndSelect);
}

namespace {

// The selected rows as sorted, merged [top, bottom] intervals; the ranges may overlap or split a row.
std::vector<std::pair<int, int>> SelectedIntervals(const QItemSelection& selection) {
    std::vector<std::pair<int, int>> intervals;
    intervals.reserve(static_cast<size_t>(selection.size()));
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid())
            intervals.emplace_back(range.top(), range.bottom());
    }
    std::sort(intervals.begin(), intervals.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& interval : intervals) {
        if (!merged.empty() && interval.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, interval.second);
        else
            merged.push_back(interval);
    }
    return merged;
}

} // namespace

int SortableList::NextSelected(int after) const {
    const int from = std::max(after + 1, 0);
    int best = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (!range.isValid() || range.bottom() < from)
            continue;
        const int candidate = std::max(range.top(), from);
        if (best < 0 || candidate < best)
            best = candidate;
    }
    return best;
}

void SortableList::SetSelectedRanges(const std::vector<std::pair<int, int>>& ranges, int currentRow) {
    QItemSelectionModel* selection = selectionModel();
    const int rows = listModel->rowCount();
    const int lastColumn = listModel->columnCount() - 1;
    QItemSelection wanted;
    wanted.reserve(qsizetype(ranges.size()));
    for (const auto& [first, last] : ranges) {
        if (lastColumn < 0 || first < 0 || last >= rows || first > last)
            continue;
        wanted.append(QItemSelectionRange(listModel->index(first, 0), listModel->index(last, lastColumn)));
    }
    {
        // Told to nobody: the caller knows what it selects, and the view would work out the screen area of every
        // old and new range (tens of milliseconds for a hundred thousand of them) only to repaint what is visible.
        // Cleared first, then selected into an empty model: comparing an old and a new selection of many ranges
        // costs the product of their sizes.
        const QSignalBlocker quiet(selection);
        selection->clearSelection();
        if (!wanted.isEmpty())
            selection->select(wanted, QItemSelectionModel::Select);
        // What was just selected is still Qt's "current" selection, which the next Shift+click or Shift+arrow
        // replaces; a selection without Current makes it part of the selection proper.
        selection->select(QItemSelection(), QItemSelectionModel::Select);
        selection->setCurrentIndex(currentRow >= 0 && currentRow < rows ? listModel->index(currentRow, 0)
                                                                        : QModelIndex(),
                                   QItemSelectionModel::NoUpdate);
    }
    viewport()->update();
}

std::vector<int> SortableList::SelectedRows() const {
    const auto intervals = SelectedIntervals(selectionModel()->selection());
    size_t total = 0;
    for (const auto& interval : intervals)
        total += static_cast<size_t>(interval.second - interval.first + 1);
    std::vector<int> rows;
    rows.reserve(total);
    for (const auto& interval : intervals) {
        for (int row = interval.first; row <= interval.second; ++row)
            rows.push_back(row);
    }
    return rows;
}

int SortableList::HitTest(const QPoint& viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() ? index.row() : -1;
}

void SortableList::ResetSortState() {
    sortDescending = true;
    sortColumn = -1;
    ShowSortMark(-1, true);
}

void SortableList::SetSortState(int column, bool descending) {
    if (column < 0) {
        ResetSortState();
        return;
    }
    sortColumn = column;
    sortDescending = descending;
    ShowSortMark(column, descending);
}

void SortableList::ShowSortMark(int column, bool descending) {
    QHeaderView* header = horizontalHeader();
    const bool shown = column >= 0 && column < header->count();
    markColumn = shown ? column : -1;
    markDescending = descending;
    header->setSortIndicatorShown(shown);
    header->setSortIndicator(markColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool SortableList::SortRequested(int, bool) {
    return false;
}

void SortableList::OnColumnClick(int column) {
    setFocus(Qt::MouseFocusReason);
    if (column == sortColumn) {
        sortDescending = !sortDescending;
    } else {
        sortColumn = column;
        sortDescending = true;
    }
    // The header flips its own indicator on a click; the mark must show the state kept here.
    if (SortRequested(sortColumn, sortDescending))
        ShowSortMark(sortColumn, sortDescending);
    else
        ShowSortMark(markColumn, markDescending);
}

void SortableList::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit listClicked(event->position().toPoint());
}

void SortableList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit listActivated(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// A report list moves by rows: Home and End go to the first and the last row, not along the current row.
QModelIndex SortableList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int rows = model() ? model()->rowCount() : 0;
    if ((action == MoveHome || action == MoveEnd) && rows > 0) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        return model()->index(action == MoveHome ? 0 : rows - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

void SortableList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // QTableView lists every selected cell for its accessibility events, which takes seconds for a million
    // rows; only the first cell of each change is announced, so its first range is enough.
    if (QAccessible::isActive()) {
        const auto announce = [this](const QItemSelection& selection, QAccessible::Event kind) {
            if (selection.isEmpty() || !selection.first().isValid())
                return;
            const QModelIndex first = selection.first().topLeft();
            QAccessibleEvent event(this, kind);
            event.setChild((first.row() + 1) * (listModel->columnCount() + 1) + first.column() + 1);
            QAccessible::updateAccessibility(&event);
        };
        announce(selected, QAccessible::SelectionAdd);
        announce(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}
