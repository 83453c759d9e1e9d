/*
 * Routes selection commands to a RowSelection store and keeps Qt's own record as a mirror of it.
 * select() writes the store, notes in extended the rows a Current command changed, rebuilds the
 * mirror and then emits selectionChanged itself, because the mirror is updated with signals
 * blocked. The delegate reads the same store for each cell it draws. The store is not owned here
 * and must stay alive while it is set.
 */
#include "controls/RowSelectionModel.h"

#include <QSignalBlocker>

RowSelectionModel::RowSelectionModel(QAbstractItemModel* model, RowSelection* store, QObject* parent)
    : QItemSelectionModel(model, parent), store(store) {
    connect(this, &QItemSelectionModel::currentChanged, this, [this] { MirrorCurrent(); });
    QAccessible::installActivationObserver(this);
}

RowSelectionModel::~RowSelectionModel() {
    QAccessible::removeActivationObserver(this);
}

void RowSelectionModel::accessibilityActiveChanged(bool active) {
    readerActive = active;
    MirrorCurrent();
}

void RowSelectionModel::SetStore(RowSelection* newStore) {
    store = newStore;
    // These row numbers belong to the old store; undoing them later would flip rows of the new
    // one.
    extended.clear();
    MirrorCurrent();
    // Even with empty ranges the signal makes the list draw its rows again.
    Changed(QItemSelection(), QItemSelection());
}

void RowSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) {
    if (command == NoUpdate)
        return;
    if (command & Clear) {
        extended.clear();
        store->SelectAll(false);
    } else if (command & Current) {
        // Flipping back undoes the last step. Say row 3 was selected and Shift extends over 2 to
        // 5: extended holds 2, 4, 5. When the range shrinks to 2 to 4, those three are flipped
        // off, then 2 and 4 are selected and recorded again; row 3 stays selected throughout.
        for (const int row : extended)
            store->SelectRows(row, row, !store->IsRowSelected(row));
        extended.clear();
    } else {
        extended.clear();
    }
    const bool toggle = command & Toggle;
    const bool on = !(command & Deselect);
    const bool record = command & Current;
    if (command & (Select | Deselect | Toggle)) {
        for (const QItemSelectionRange& range : selection) {
            if (!range.isValid())
                continue;
            // One call for the whole range will do when no row's former state matters.
            if (!toggle && !record) {
                store->SelectRows(range.top(), range.bottom(), on);
                continue;
            }
            for (int row = range.top(); row <= range.bottom(); ++row) {
                const bool was = store->IsRowSelected(row);
                const bool now = toggle ? !was : on;
                // An unchanged row must not be recorded, or the next Current command would flip
                // it.
                if (now == was)
                    continue;
                store->SelectRows(row, row, now);
                if (record)
                    extended.push_back(row);
            }
        }
    }
    MirrorCurrent();
    if (command & Deselect)
        Changed(QItemSelection(), selection);
    else
        Changed(selection, QItemSelection());
}

void RowSelectionModel::clear() {
    select(QItemSelection(), Clear);
    clearCurrentIndex();
}

void RowSelectionModel::reset() {
    // Blocking also keeps currentChanged from SortableList, which would otherwise set the store's
    // current row to -1.
    const QSignalBlocker quiet(this);
    extended.clear();
    // The base version is named because the override would clear the store too.
    QItemSelectionModel::select(QItemSelection(), Clear);
    clearCurrentIndex();
}

void RowSelectionModel::SelectAll(bool selected) {
    extended.clear();
    store->SelectAll(selected);
    MirrorCurrent();
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    // An empty table has no corner cells to span, so the range stays empty.
    const QItemSelection all = rows > 0 && columns > 0
                                   ? QItemSelection(model()->index(0, 0), model()->index(rows - 1, columns - 1))
                                   : QItemSelection();
    if (selected)
        Changed(all, QItemSelection());
    else
        Changed(QItemSelection(), all);
}

void RowSelectionModel::Commit() {
    extended.clear();
    MirrorCurrent();
}

void RowSelectionModel::MirrorCurrent() {
    const QModelIndex current = currentIndex();
    const int lastColumn = model()->columnCount() - 1;
    QItemSelection mirror;
    if (readerActive && lastColumn >= 0) {
        const int rows = model()->rowCount();
        // Joins neighbouring rows: selected rows 0, 1, 2 and 5 give the ranges 0 to 2 and 5 to 5.
        // The bound on rows keeps out rows the store has but the model does not.
        for (int first = store->NextSelectedRow(-1); first >= 0 && first < rows;) {
            int last = first;
            while (last + 1 < rows && store->IsRowSelected(last + 1))
                ++last;
            mirror.append(QItemSelectionRange(model()->index(first, 0), model()->index(last, lastColumn)));
            first = store->NextSelectedRow(last);
        }
    } else if (current.isValid() && store->IsRowSelected(current.row())) {
        mirror.select(model()->index(current.row(), 0), model()->index(current.row(), lastColumn));
    }
    // Qt's own select, told to nobody: the store has the selection, this is only the screen readers' view of it.
    const QSignalBlocker quiet(this);
    QItemSelectionModel::select(mirror, ClearAndSelect);
}

void RowSelectionModel::Changed(const QItemSelection& selected, const QItemSelection& deselected) {
    emit selectionChanged(selected, deselected);
}

RowSelectionDelegate::RowSelectionDelegate(const RowSelectionModel* selection, QObject* parent)
    : QStyledItemDelegate(parent), selection(selection) {}

void RowSelectionDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Replaces the state the view took from Qt's record, which may lack selected rows.
    option->state.setFlag(QStyle::State_Selected, selection->Store().IsRowSelected(index.row()));
}
