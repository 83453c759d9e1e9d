#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <ostream>
#include <vector>

// Stands in for a page: records the control's signals, connected queued as the page connects them.
class MessageRecorder : public QWidget {
public:
    enum class Kind { Sort, Navigation, Typed };
    struct Message {
        Kind kind;
        int column = 0;
        bool descending = false;
        bool operator==(const Message& other) const {
            return kind == other.kind && column == other.column && descending == other.descending;
        }
    };

    std::vector<Message> received;
    std::function<void(const Message&)> onMessage; // runs when a signal is handled

    // Connected queued: the control's signal is handled after the current event.
    template <class Sender, class Signal> void Record(Sender* sender, Signal signal, Kind kind) {
        QObject::connect(
            sender, signal, this, [this, kind] { Receive({kind}); }, Qt::QueuedConnection);
    }
    template <class Sender, class Signal> void RecordSorts(Sender* sender, Signal signal) {
        QObject::connect(
            sender, signal, this,
            [this](int column, bool descending) {
                Receive({Kind::Sort, column, descending});
            },
            Qt::QueuedConnection);
    }

    // Handles what was sent so far, as the event loop would after the current event.
    std::vector<Message> Deliver() {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        std::vector<Message> result;
        result.swap(received);
        return result;
    }

private:
    void Receive(const Message& message) {
        received.push_back(message);
        if (onMessage)
            onMessage(received.back());
    }
};

inline std::ostream& operator<<(std::ostream& out, const MessageRecorder::Message& m) {
    return out << "{" << int(m.kind) << ", " << m.column << ", " << m.descending << "}";
}
