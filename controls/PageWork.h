#pragma once

#include "platform/JobRunner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class ProgressWindow;
class QWidget;

// The long work of one page: one job at a time on its runner, the progress window made at the first job (when the
// page sits in its window), the page's controls disabled while a job runs, a failure told in the page's words,
// and the stop for good when the window closes.
class PageWork : public QObject {
    Q_OBJECT
public:
    // How the page tells the user a failure (its own prompts, so that it may hold what waits for a question).
    using Tell = std::function<void(const QString& text)>;
    // enableControls(false) as a job starts, (true) as it ends, before its finished or its failure.
    PageWork(QWidget* page, Tell tell, std::function<void(bool enable)> enableControls);
    ~PageWork() override;

    // Starts work as a job; false (nothing started) while another job runs or once the page stops. finished
    // (stopped) runs on the interface thread after work has returned. When work fails (it threw: out of memory,
    // say), finished is not called: failed() is emitted and the user is told failedWords with the reason as %1,
    // unless the page is stopping.
    bool Start(const QString& description, std::function<void(JobContext&)> work,
               std::function<void(bool stopped)> finished, const QString& failedWords);
    bool Running() const { return jobs.Running(); }
    // Set once Stop was called: jobs that end then should report nothing.
    bool Stopping() const { return stopping; }
    // Refuses every later job, stops the running one and waits for it. With withinMs, waits that long at most;
    // false when the job is still at work then (a long rollback).
    bool Stop(int withinMs = -1);

    JobRunner& Jobs() { return jobs; }
    ProgressWindow* Progress() const;

signals:
    // A job failed; the page puts back what the job had changed of its look (a sort mark, say).
    void failed();

private:
    QWidget* page;
    Tell tell;
    std::function<void(bool)> enableControls;
    JobRunner jobs;
    // Owned by the window the page sits in; deleted with the page, before the runner it shows.
    QPointer<ProgressWindow> progress;
    bool stopping = false;
};
