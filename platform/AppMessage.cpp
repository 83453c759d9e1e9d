/*
 * Wraps numbered messages in heap events that Qt's queue owns and deletes.
 */
#include "platform/AppMessage.h"

#include <QCoreApplication>

QEvent::Type AppMessageEvent::EventType() {
    // Registered once, even if threads race here.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostAppMessage(QObject* receiver, int msg, quintptr wParam, qintptr lParam) {
    QCoreApplication::postEvent(receiver, new AppMessageEvent(msg, wParam, lParam));
}
