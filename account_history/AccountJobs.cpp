// Long work of the Account History page, off the interface thread.
#include "account_history/AccountHistoryPage.h"

#include "controls/ProgressWindow.h"
#include "platform/Prompts.h"

#include "ui_AccountHistoryPage.h"

bool AccountHistoryPage::StartJob(const QString& description, std::function<void(JobContext&)> work,
                                  std::function<void(bool stopped)> finished, const QString& failedWords) {
    // Once the page stops for good its runner refuses every job.
    if (jobs.Running())
        return false;
    // Made at the first job, when the page sits in its window: its parent is that window.
    if (progress == nullptr)
        progress = new ProgressWindow(jobs, this);
    EnableControls(false);
    const bool started = jobs.Start(description, std::move(work), [this, finished, failedWords](bool stopped) {
        EnableControls(true);
        const QString failure = jobs.Failure();
        if (failure.isEmpty())
            finished(stopped);
        else if (!stopping)
            prompts.MessageBox(this, failedWords.arg(failure), QStringLiteral("Talvoro"), PromptButtons::Ok,
                               PromptIcon::Warning);
    });
    if (!started)
        EnableControls(true);
    return started;
}

void AccountHistoryPage::EnableControls(bool enable) {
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

bool AccountHistoryPage::StopWork(int withinMs) {
    stopping = true;
    jobs.Refuse();
    if (withinMs < 0) {
        jobs.CancelAndWait();
        return true;
    }
    return jobs.CancelAndWaitFor(withinMs);
}

bool AccountHistoryPage::WaitIdle(int timeoutMs) {
    return ProcessEventsWhile([this] { return jobs.Running(); }, timeoutMs);
}
