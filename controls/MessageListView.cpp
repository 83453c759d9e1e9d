#include "controls/MessageListView.h"

#include "platform/AppMessage.h"

#include <QKeyEvent>

namespace {
constexpr int kSortRequestMessage = WM_APP + 3;
constexpr int kNavigationMessage = WM_APP + 12;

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

void MessageListView::SetMessageTarget(QObject* page) {
    target = page;
}

QObject* MessageListView::MessageTarget() const {
    if (target)
        return target.data();
    return parentWidget();
}

bool MessageListView::SortRequested(int column, bool descending) {
    sortColumn = column;
    sortDescending = descending;
    if (QObject* page = MessageTarget())
        PostAppMessage(page, kSortRequestMessage, static_cast<quintptr>(column), descending ? 0 : 1);
    return true;
}

void MessageListView::OnKeyDown(QKeyEvent* event) {
    // Posted, so the page reads the selection after the list has moved it.
    if (IsNavigationKey(event->key())) {
        if (QObject* page = MessageTarget())
            PostAppMessage(page, kNavigationMessage, 0, 1);
    }
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        SetAllSelected(true);
        event->accept();
        return;
    }
    SortableList::keyPressEvent(event);
}

void MessageListView::keyPressEvent(QKeyEvent* event) {
    OnKeyDown(event);
}
