#pragma once

#include <QEvent>
#include <QtGlobal>

class QObject;

// Private window messages: WM_APP + n with two parameters, always posted, handled after the current event.
constexpr int WM_APP = 0x8000;

class AppMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();

    AppMessageEvent(int msg, quintptr wParam, qintptr lParam)
        : QEvent(EventType()), msg(msg), wParam(wParam), lParam(lParam) {}

    const int msg;
    const quintptr wParam;
    const qintptr lParam;
};

// Safe from any thread; the receiver's event() dispatches by msg.
void PostAppMessage(QObject* receiver, int msg, quintptr wParam, qintptr lParam);

// The receiver's side: the AppMessageEvent inside an event, or null.
inline const AppMessageEvent* AsAppMessage(const QEvent* e) {
    return e->type() == AppMessageEvent::EventType() ? static_cast<const AppMessageEvent*>(e) : nullptr;
}
