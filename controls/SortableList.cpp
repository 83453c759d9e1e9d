#include "controls/SortableList.h"

#include "controls/RowSelectionModel.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>
#include <utility>

namespace {

// Row sizes are never measured: a million rows cost no more than ten.
int RowHeightFor(const QWidget& list) {
    return list.fontMetrics().height() + 6;
}

} // namespace

SortableList::SortableList(QWidget* parent)
    : UniformRowTable(parent), listModel(new OwnerDataModel(this)),
      rowSelection(new RowSelectionModel(listModel, &ownRows, this)) {
    setModel(listModel);
    QItemSelectionModel* qtSelection = selectionModel();
    setSelectionModel(rowSelection);
    delete qtSelection;
    setItemDelegate(new RowSelectionDelegate(rowSelection, this));
    connect(rowSelection, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!placingCurrent)
            rowSelection->Store().SetCurrentRow(current.isValid() ? current.row() : -1);
    });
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
    SetRowHeight(RowHeightFor(*this));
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

void SortableList::changeEvent(QEvent* event) {
    UniformRowTable::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        SetRowHeight(RowHeightFor(*this));
}

void SortableList::InsertColumn(int index, const QString& caption, int width) {
    index = std::clamp(index, 0, listModel->columnCount());
    listModel->InsertColumn(index, caption);
    horizontalHeader()->resizeSection(index, width);
}

void SortableList::SetRowCount(int count) {
    listModel->SetRowCount(count);
    if (&rowSelection->Store() == &ownRows)
        ownRows.Reset(listModel->rowCount());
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

void SortableList::SetSelectionStore(RowSelection* store) {
    if (store == nullptr) {
        ownRows.Reset(listModel->rowCount());
        store = &ownRows;
    }
    rowSelection->SetStore(store);
}

void SortableList::SetAllSelected(bool selected) {
    rowSelection->SelectAll(selected);
}

int SortableList::NextSelected(int after) const {
    return rowSelection->Store().NextSelectedRow(after);
}

void SortableList::SelectionMoved() {
    rowSelection->Commit();
    const RowSelection& store = rowSelection->Store();
    int row = store.CurrentRow();
    if (row < 0 || row >= listModel->rowCount())
        row = store.NextSelectedRow(-1);
    // Through the view, so that a Shift selection extends from here.
    placingCurrent = true;
    setCurrentIndex(row >= 0 ? listModel->index(row, 0) : QModelIndex());
    placingCurrent = false;
    rowSelection->Commit();
    viewport()->update();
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
    UniformRowTable::mouseReleaseEvent(event);
    ctrlPress = QItemSelectionModel::NoUpdate;
    if (event->button() == Qt::LeftButton)
        emit listClicked(event->position().toPoint());
}

void SortableList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit listActivated(currentIndex().row());
        event->accept();
        return;
    }
    UniformRowTable::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags SortableList::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const {
    if (placingCurrent)
        return QItemSelectionModel::NoUpdate;
    QItemSelectionModel::SelectionFlags command = UniformRowTable::selectionCommand(index, event);
    if (!(command & QItemSelectionModel::Toggle) || !index.isValid() || event == nullptr)
        return command;
    // Qt would pick a Ctrl+click's direction from its own record, which does not hold the selection.
    if (event->type() == QEvent::MouseButtonPress)
        ctrlPress = rowSelection->Store().IsRowSelected(index.row()) ? QItemSelectionModel::Deselect
                                                                     : QItemSelectionModel::Select;
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) &&
        ctrlPress != QItemSelectionModel::NoUpdate)
        command = (command & ~QItemSelectionModel::Toggle) | ctrlPress;
    return command;
}

// A report list moves by rows: Home and End go to the first and the last row, not along the current row.
QModelIndex SortableList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int rows = model() ? model()->rowCount() : 0;
    if ((action == MoveHome || action == MoveEnd) && rows > 0) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        return model()->index(action == MoveHome ? 0 : rows - 1, column);
    }
    return UniformRowTable::moveCursor(action, modifiers);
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
    // Changes come as the ranges the user or the owner named, not as what they changed: the visible rows are drawn
    // again.
    viewport()->update();
}
