#include "controls/SearchBox.h"

#include <QKeyEvent>

SearchBox::SearchBox(QWidget* parent) : QLineEdit(parent) {}

void SearchBox::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its presses but is released once, as on Windows; only the real release reports.
    if (!event->isAutoRepeat()) {
        const QString current = text();
        if (current.isEmpty()) {
            lastTypedText.clear();
        } else if (current != lastTypedText) {
            lastTypedText = current;
            emit typed();
        }
    }
    QLineEdit::keyReleaseEvent(event);
}
