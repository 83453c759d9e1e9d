#pragma once

#include "controls/ProgressWindow.h"
#include "platform/JobRunner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class Prompts;
class QWidget;

// The Account History page's long work (reading a chosen file, counting and deleting a history): one job at a
// time off the interface thread, shown in a progress window, its failure told to the user.
class AccountJobs : public QObject {
    Q_OBJECT
public:
    // page: the widget the progress window and the failure's message box belong to.
    AccountJobs(Prompts& prompts, QWidget* page);
    ~AccountJobs() override;

    // When the work fails (it threw: out of memory, say), finished is not called; the user is told failedWords
    // with the reason as %1. No job starts once the page stopped.
    bool Start(const QString& description, std::function<void(JobContext&)> work,
               std::function<void(bool stopped)> finished, const QString& failedWords);
    bool Running() const { return runner.Running(); }
    // Stops the job (a deletion rolls back) and waits for it: the window is closing. With withinMs, waits that long
    // at most; false when the job is still at work then (a long rollback).
    bool Stop(int withinMs = -1);
    // True once Stop was called: an answer that comes now starts nothing.
    bool Stopping() const { return stopping; }

    JobRunner& Runner() { return runner; }
    ProgressWindow* Progress() const { return progress; }

signals:
    // True as a job starts, false once it ended (before its result is handled) or did not start.
    void busyChanged(bool busy);

private:
    Prompts& prompts;
    QWidget* page;
    JobRunner runner;
    // A child of the page; deleted before the runner it shows.
    QPointer<ProgressWindow> progress;
    bool stopping = false;
};
