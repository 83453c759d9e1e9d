#include "single_entries/CDlgSingle.h"

#include "controls/CListCtrlMessages.h"
#include "controls/CMyEdit.h"
#include "controls/ProgressWindow.h"
#include "platform/Prompts.h"

#include "ui_DlgSingle.h"

#include <QHeaderView>
#include <QLocale>
#include <QPushButton>

bool CDlgSingle::IsBusy() const {
    return loading || jobs.Running();
}

bool CDlgSingle::StartJob(const QString& description, std::function<void(JobContext&)> work,
                          std::function<void(bool stopped)> finished, const QString& failedWords, JobKind kind) {
    // Once the page stops for good its runner refuses every job.
    if (IsBusy())
        return false;
    // Made at the first job, when the page sits in its window: its parent is that window.
    if (progress == nullptr)
        progress = new ProgressWindow(jobs, this);
    EnableControls(false, kind);
    const bool started = jobs.Start(description, std::move(work), [this, finished, failedWords, kind](bool stopped) {
        EnableControls(true, kind);
        const QString failure = jobs.Failure();
        if (failure.isEmpty()) {
            finished(stopped);
            return;
        }
        // Nothing of a failed job is taken: the list, its order and its mark stay as they were.
        searchJobRunning = false;
        List()->SetSortState(messages.SortColumn(), messages.SortDescending());
        if (!stopping)
            Ask(this, failedWords.arg(failure), QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
    });
    if (!started)
        EnableControls(true, kind);
    return started;
}

void CDlgSingle::EnableControls(bool enable, JobKind kind) {
    // The list stays readable and scrollable; what would change the job's messages waits.
    if (kind != JobKind::Search)
        ui->searchBox->setEnabled(enable);
    ui->selectAllButton->setEnabled(enable);
    ui->deleteButton->setEnabled(enable);
    ui->exportSelectedButton->setEnabled(enable);
    ui->exportAllButton->setEnabled(enable);
    List()->horizontalHeader()->setEnabled(enable);
}

bool CDlgSingle::StopWork(int withinMs) {
    stopping = true;
    jobs.Refuse();
    loads.Refuse();
    if (withinMs < 0)
        jobs.CancelAndWait();
    else if (!jobs.CancelAndWaitFor(withinMs))
        return false;
    // A load stops within milliseconds: its statement is interrupted.
    loads.CancelAndWait();
    return true;
}

bool CDlgSingle::WaitIdle(int timeoutMs) {
    return ProcessEventsWhile([this] { return IsBusy(); }, timeoutMs);
}

QString CDlgSingle::Count(qint64 number) {
    return QLocale::system().toString(number);
}
