#include "single_entries/SingleEntriesPage.h"

#include "controls/MessageListView.h"
#include "controls/ProgressWindow.h"
#include "controls/SearchBox.h"
#include "platform/Prompts.h"

#include "ui_SingleEntriesPage.h"

#include <QHeaderView>
#include <QLocale>
#include <QPushButton>

bool SingleEntriesPage::IsBusy() const {
    return loading || jobs.Running();
}

bool SingleEntriesPage::StartJob(const QString& description, std::function<void(JobContext&)> work,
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

void SingleEntriesPage::EnableControls(bool enable, JobKind kind) {
    // The list stays readable and scrollable; what would change the job's messages waits.
    if (kind != JobKind::Search)
        ui->searchBox->setEnabled(enable);
    ui->selectAllButton->setEnabled(enable);
    ui->deleteButton->setEnabled(enable);
    ui->exportSelectedButton->setEnabled(enable);
    ui->exportAllButton->setEnabled(enable);
    List()->horizontalHeader()->setEnabled(enable);
}

bool SingleEntriesPage::StopWork(int withinMs) {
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

bool SingleEntriesPage::WaitIdle(int timeoutMs) {
    return ProcessEventsWhile([this] { return IsBusy(); }, timeoutMs);
}

QString SingleEntriesPage::Count(qint64 number) {
    return QLocale::system().toString(number);
}
