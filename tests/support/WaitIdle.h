#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <functional>
#include <thread>

// Runs the calling thread's events until busy() turns false; false when timeoutMs passed first.
inline bool ProcessEventsWhile(const std::function<bool()>& busy, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (busy()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs events until the page neither loads nor runs a job, their completions handled; false after timeoutMs.
template <class Page> bool WaitIdle(Page& page, int timeoutMs = 600000) {
    return ProcessEventsWhile([&page] { return page.IsBusy(); }, timeoutMs);
}
