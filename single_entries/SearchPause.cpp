/*
 * Times the typing pause with a single-shot timer and keeps a search pending past its timeout
 * until Drop().
 */
#include "single_entries/SearchPause.h"

SearchPause::SearchPause(QObject* parent) : QObject(parent) {
    timer.setSingleShot(true);
    // A coarse timer may end the pause early.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] {
        // Cleared before the signal, as a slot run by due() may call Hold().
        held = false;
        emit due();
    });
}

void SearchPause::Restart() {
    pending = true;
    held = false;
    timer.start(kPauseMs);
}

void SearchPause::Drop() {
    pending = false;
    held = false;
    timer.stop();
}

void SearchPause::Hold() {
    held = true;
}

void SearchPause::Resume() {
    if (pending && held && !timer.isActive())
        timer.start(0);
}
