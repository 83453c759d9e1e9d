#pragma once

#include "platform/Processes.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>
#ifdef _WIN32
#include <QCoreApplication>
#endif

// A program that sleeps for the seconds given as its one argument. A copy of it under another file name is a running
// process of that name; on Windows it is the tests' own helper (built without DLLs, so a copy runs anywhere).
inline QString SleepProgram() {
#ifdef _WIN32
    return QCoreApplication::applicationDirPath() + QStringLiteral("/talvoro-test-helper.exe");
#else
    return QStringLiteral("/bin/sleep");
#endif
}

// A new process's executable name can be read once the system has loaded it: at once on Linux, a moment after the
// start on Windows. True when it became readable in time.
inline bool WaitForProcessName(qint64 pid) {
    QDeadlineTimer deadline(10000);
    while (ProcessImageName(pid).isEmpty() && !deadline.hasExpired())
        QThread::msleep(20);
    return !ProcessImageName(pid).isEmpty();
}

// Makes a child that a test will kill run without the test program's console. Under Wine the headless console host
// sometimes misses the end of a killed child and stays, holding the test's output open, so the test run never ends.
void WithoutOurConsole(QProcess& child);

#ifdef _WIN32
// Runs the helper so that it broadcasts the registered window message of that name to every top-level window, as
// another program asking Talvoro to close does; true when it did.
bool BroadcastFromAnotherProcess(const QString& messageName);
// Runs the helper so that it posts that registered message to one window, given by its handle; true when it did.
bool PostFromAnotherProcess(quintptr window, const QString& messageName);
#endif
