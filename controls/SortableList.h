#pragma once

#include "controls/OwnerDataModel.h"
#include "controls/RowSelection.h"
#include "controls/UniformRowTable.h"

#include <functional>

// A virtual report list: the owner sets the row count and answers each shown cell's text. Holds the sort
// state, shows the sort mark in the header and turns header clicks into sort requests.
class RowSelectionModel;

class SortableList : public UniformRowTable {
    Q_OBJECT
public:
    explicit SortableList(QWidget* parent = nullptr);

    bool sortDescending = false;
    int sortColumn = -1;

    // The look (set at construction, safe to repeat): full-row and multi-row selection, no row header, fixed row
    // height, no word wrap, selection shown when unfocused, clickable header.
    void ApplyLook();

    void InsertColumn(int index, const QString& caption, int width);
    // The row count; nothing is stored per row and the old selection is dropped.
    void SetRowCount(int count);
    int RowCount() const;
    // Asked for each shown cell; text longer than textMax - 1 characters is cut.
    void SetCellSource(std::function<void(CellRequest&)> handler);
    // Repaints every visible cell (the texts are asked for again).
    void RepaintAll();

    // Where the selection is kept (null: a flag per row, dropped with the row count). The list keeps no copy of it.
    void SetSelectionStore(RowSelection* store);
    // Every row at once.
    void SetAllSelected(bool selected);
    // The first selected row after `after` (-1: from the start); -1 when there is none.
    int NextSelected(int after) const;
    // The rows show other items now: the highlight is drawn again from the store, and the current row goes to the
    // store's current item (hidden, the first selected row takes its place), from where Shift selection extends.
    void SelectionMoved();
    // The row under a point of the viewport, -1 when none.
    int HitTest(const QPoint& viewportPos) const;

    // No sort column and no mark; the next click on any column sorts it descending.
    void ResetSortState();
    // The mark on header item `column` (none for -1), removed from every other item.
    void ShowSortMark(int column, bool descending);
    // The sort state and mark of a sort that is in force (none for -1): a request that was not carried out
    // leaves them as before it.
    void SetSortState(int column, bool descending);

    // A header click asks for a sort; true when it was taken (the mark then follows the request).
    virtual bool SortRequested(int column, bool descending);

signals:
    void listClicked(const QPoint& viewportPos); // left button released, after the selection changed
    void listActivated(int row);                 // double-click or Enter on a row

protected:
    void OnColumnClick(int column);

    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    OwnerDataModel* listModel;
    RowFlags ownRows;
    RowSelectionModel* rowSelection;
    // Set while the list moves its current row itself: that changes neither the selection nor the store's current.
    bool placingCurrent = false;
    // A Ctrl+click selects or deselects by what its row was; a drag that follows does the same to the rows it covers.
    mutable QItemSelectionModel::SelectionFlags ctrlPress = QItemSelectionModel::NoUpdate;
    int markColumn = -1;
    bool markDescending = true;
};
