#pragma once

#include "controls/RowSelection.h"

#include <QAccessible>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <vector>

// A list's selection model that keeps no selection of its own: every change goes to the store, row by row, and the
// list draws from the store (RowSelectionDelegate). Nothing is copied back when rows change meaning.
//
// Qt's own record (selection(), isSelected(), selectedRows(): not virtual, so they cannot read the store) is what
// screen readers ask. While none is active it holds only the current row when selected; while one is, it holds every
// selected row, as ranges, rebuilt at each change.
class RowSelectionModel : public QItemSelectionModel, public QAccessible::ActivationObserver {
    Q_OBJECT
public:
    RowSelectionModel(QAbstractItemModel* model, RowSelection* store, QObject* parent = nullptr);
    ~RowSelectionModel() override;

    void SetStore(RowSelection* newStore);
    RowSelection& Store() const { return *store; }

    using QItemSelectionModel::select;
    // Select, Deselect and Toggle per row of the given ranges, Clear for every row. A command with Current replaces
    // what the last such command changed (a Shift selection that moves); one without it keeps it.
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    // The rows changed meaning (the model was reset, or the owner moved the items): the store keeps its selection.
    void reset() override;

    void SelectAll(bool selected);
    // A Shift selection in progress keeps what it selected, and the next one starts afresh.
    void Commit();

    // The platform tells when a screen reader comes or goes.
    void accessibilityActiveChanged(bool active) override;

private:
    void MirrorCurrent();
    void Changed(const QItemSelection& selected, const QItemSelection& deselected);

    RowSelection* store;
    bool readerActive = QAccessible::isActive();
    std::vector<int> extended; // rows the Shift selection in progress changed
};

// Draws a cell selected when the store says its row is.
class RowSelectionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowSelectionDelegate(const RowSelectionModel* selection, QObject* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const RowSelectionModel* selection;
};
