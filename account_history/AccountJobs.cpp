// Long work of the Account History page, off the interface thread.
#include "account_history/CDlgMain.h"

#include "controls/ProgressWindow.h"

#include "ui_DlgMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool CDlgMain::StartJob(const QString& description, std::function<void(JobContext&)> work,
                        std::function<void(bool stopped)> finished) {
    if (jobs.Running())
        return false;
    // Made at the first job, when the page sits in its window: its parent is that window.
    if (progress == nullptr)
        progress = new ProgressWindow(jobs, this);
    EnableControls(false);
    const bool started = jobs.Start(description, std::move(work), [this, finished](bool stopped) {
        EnableControls(true);
        finished(stopped);
    });
    if (!started)
        EnableControls(true);
    return started;
}

void CDlgMain::EnableControls(bool enable) {
    // The choice a job works on stays as it was until the job ends.
    for (QWidget* control : {static_cast<QWidget*>(ui->accountList), static_cast<QWidget*>(ui->contactList),
                             static_cast<QWidget*>(ui->deleteHistoryButton), static_cast<QWidget*>(ui->browseButton),
                             static_cast<QWidget*>(ui->allRecordsRadio), static_cast<QWidget*>(ui->betweenRadio)})
        control->setEnabled(enable);
    // The date fields follow the range choice once the job is over.
    const bool dates = enable && IsBetweenChecked();
    ui->rangeStartEdit->setEnabled(dates);
    ui->rangeEndEdit->setEnabled(dates);
}

bool CDlgMain::StopWork(int withinMs) {
    stopping = true;
    if (withinMs < 0) {
        jobs.CancelAndWait();
        return true;
    }
    return jobs.CancelAndWaitFor(withinMs);
}

bool CDlgMain::WaitIdle(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (jobs.Running()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
