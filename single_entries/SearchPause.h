#pragma once

#include <QObject>
#include <QTimer>

// The pause in typing that a search of a large set waits for. Each key that changes the text starts the pause
// again; once it is over, due() asks the page to search. A page that cannot search yet (a question is open, a job
// runs) says so with Hold(), and Resume() asks again once it can.
class SearchPause : public QObject {
    Q_OBJECT
public:
    // Above this many records the search waits for a pause in typing.
    static constexpr int kInstantSearchLimit = 100000;
    static constexpr int kPauseMs = 500;

    explicit SearchPause(QObject* parent = nullptr);

    // The text changed by a key: the search waits for the pause from now.
    void Restart();
    // The typed text is searched otherwise, or no longer: nothing is pending.
    void Drop();
    // The pause is over but the search must wait; it stays pending.
    void Hold();
    // Whatever held the search has ended: a held search is asked for again, after the current event.
    void Resume();
    bool Pending() const { return pending; }

signals:
    void due();

private:
    QTimer timer;
    bool pending = false;
    bool held = false;
};
