#pragma once

#include "platform/AppMessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <ostream>
#include <vector>

// Stands in for a page: records the private messages posted to it.
class MessageRecorder : public QWidget {
public:
    struct Message {
        int msg;
        quintptr wParam;
        qintptr lParam;
        bool operator==(const Message& other) const {
            return msg == other.msg && wParam == other.wParam && lParam == other.lParam;
        }
    };

    std::vector<Message> received;
    std::function<void(const Message&)> onMessage; // runs when a message is handled

    // Handles what was posted so far, as the event loop would after the current event.
    std::vector<Message> Deliver() {
        QCoreApplication::sendPostedEvents(nullptr, AppMessageEvent::EventType());
        std::vector<Message> result;
        result.swap(received);
        return result;
    }

protected:
    bool event(QEvent* e) override {
        if (const AppMessageEvent* message = AsAppMessage(e)) {
            received.push_back({message->msg, message->wParam, message->lParam});
            if (onMessage)
                onMessage(received.back());
            return true;
        }
        return QWidget::event(e);
    }
};

inline std::ostream& operator<<(std::ostream& out, const MessageRecorder::Message& m) {
    return out << "{0x" << std::hex << m.msg << std::dec << ", " << m.wParam << ", " << m.lParam << "}";
}
