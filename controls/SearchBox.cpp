#include "controls/SearchBox.h"

#include "platform/AppMessage.h"

#include <QKeyEvent>

namespace {
constexpr int kSearchKeyUpMessage = WM_APP + 5;
}

SearchBox::SearchBox(QWidget* parent) : QLineEdit(parent) {}

void SearchBox::SetMessageTarget(QObject* page) {
    target = page;
}

void SearchBox::OnKeyUp(QKeyEvent* event) {
    // A held key repeats its presses but is released once, as on Windows; only the real release reports.
    if (!event->isAutoRepeat()) {
        const QString current = text();
        if (current.isEmpty()) {
            lastPostedText.clear();
        } else if (current != lastPostedText) {
            lastPostedText = current;
            QObject* page = target ? target.data() : parentWidget();
            if (page)
                PostAppMessage(page, kSearchKeyUpMessage, 0, 0);
        }
    }
    QLineEdit::keyReleaseEvent(event);
}

void SearchBox::keyReleaseEvent(QKeyEvent* event) {
    OnKeyUp(event);
}
