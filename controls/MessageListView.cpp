/*
 * Turns sort requests and navigation keys of the message list into signals, and passes the keys on
 * to SortableList, apart from Ctrl+A, which selects all rows here.
 */
#include "controls/MessageListView.h"

#include <QKeyEvent>

namespace {

bool IsNavigationKey(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

MessageListView::MessageListView(QWidget* parent) : SortableList(parent) {}

bool MessageListView::SortRequested(int column, bool descending) {
    sortColumn = column;
    sortDescending = descending;
    emit sortRequested(column, descending);
    // True lets OnColumnClick put the sort mark on the new column; false would restore the former
    // mark.
    return true;
}

void MessageListView::keyPressEvent(QKeyEvent* event) {
    if (IsNavigationKey(event->key()))
        emit navigated();
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        SetAllSelected(true);
        event->accept();
        return;
    }
    SortableList::keyPressEvent(event);
}
