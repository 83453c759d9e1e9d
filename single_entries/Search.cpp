#include "single_entries/SingleEntriesPage.h"

#include "controls/MessageListView.h"
#include "controls/SearchBox.h"
#include "platform/WaitCursor.h"
#include "single_entries/SearchClock.h"

#include "ui_SingleEntriesPage.h"

#include <QPushButton>
#include <memory>

void SingleEntriesPage::OnSearchChange() {
    if (loading)
        return;
    // A search still running works on the text before this change.
    if (jobs.Running() && searchJobRunning)
        jobs.CancelAndWait();
    ui->selectAllButton->setText(QStringLiteral("Select All"));
    List()->SetAllSelected(false);
    const QString text = ui->searchBox->text();
    if (text.isEmpty()) {
        if (searchTimerId != 0)
            killTimer(searchTimerId);
        searchTimerId = 0;
        messages.SearchNow(QString());
        List()->SetRowCount(messages.RowCount());
        List()->SelectionMoved();
        List()->RepaintAll();
        ShowCount(messages.RowCount(), QStringLiteral("Total Records:"));
        List()->ResetSortState();
        return;
    }
    // Large sets wait for a pause in typing (OnSearchKeyUp, OnSearchTimer).
    if (messages.Count() > kInstantSearchLimit)
        return;
    RunSearch(text);
    ShowSearchResult();
}

long SingleEntriesPage::OnSearchKeyUp(quintptr, qintptr) {
    if (loading || messages.Count() <= kInstantSearchLimit)
        return 0;
    if (ui->searchBox->text().isEmpty())
        return 0;
    searchStartMs = NowMs();
    if (searchTimerId != 0)
        killTimer(searchTimerId);
    searchTimerId = startTimer(kSearchTimerPeriodMs);
    return 0;
}

void SingleEntriesPage::OnSearchTimer(int) {
    // A box or dialog is open over rows the user chose, or a job works on the shown messages: the search runs
    // once they are done.
    if (promptsOpen > 0 || ElapsedMs(searchStartMs) < kSearchPauseMs || (jobs.Running() && !loading))
        return;
    if (searchTimerId != 0)
        killTimer(searchTimerId);
    searchTimerId = 0;
    if (loading)
        return;
    const QString text = ui->searchBox->text();
    if (text.isEmpty())
        return;
    StartSearchJob(text);
}

int SingleEntriesPage::RunSearch(const QString& text) {
    return messages.SearchNow(text);
}

void SingleEntriesPage::ShowSearchResult() {
    List()->SetRowCount(messages.RowCount());
    List()->SelectionMoved();
    List()->RepaintAll();
    ShowCount(messages.RowCount(), QStringLiteral("Found Records:"));
    List()->ResetSortState();
}

void SingleEntriesPage::StartSearchJob(const QString& text) {
    auto job = std::make_shared<MessageSet::SearchJob>(messages.PrepareSearch(text));
    searchJobRunning = true;
    const bool started = StartJob(
        QStringLiteral("Searching %1 messages…").arg(Count(messages.Count())),
        [job](JobContext& context) { MessageSet::Search(*job, &context.StopFlag()); },
        [this, job](bool stopped) {
            searchJobRunning = false;
            // A stopped search leaves the last result; the box's newer text is searched when asked for.
            if (stopped || !messages.ApplySearch(std::move(*job)))
                return;
            ShowSearchResult();
        },
        QStringLiteral("The search could not be finished: %1. The list shows what it showed before."), JobKind::Search);
    if (!started)
        searchJobRunning = false;
}

void SingleEntriesPage::AfterPendingSearch(const QString& undone, std::function<void()> act) {
    const QString text = ui->searchBox->text();
    if (loading || text.isEmpty() || (messages.Filtered() && text == messages.SearchText())) {
        act();
        return;
    }
    if (searchTimerId != 0)
        killTimer(searchTimerId);
    searchTimerId = 0;
    if (messages.Count() <= kInstantSearchLimit) {
        WaitCursor wait;
        RunSearch(text);
        ShowSearchResult();
        act();
        return;
    }
    // As long as the delayed search, so it may be cancelled the same way; the box waits with the buttons, as the
    // button acts on what it says.
    auto job = std::make_shared<MessageSet::SearchJob>(messages.PrepareSearch(text));
    StartJob(
        QStringLiteral("Searching %1 messages…").arg(Count(messages.Count())),
        [job](JobContext& context) { MessageSet::Search(*job, &context.StopFlag()); },
        [this, job, undone, act = std::move(act)](bool stopped) {
            if (stopping)
                return;
            const QString caption = QStringLiteral("Talvoro");
            if (stopped) {
                Ask(window(), QStringLiteral("The search was cancelled. ") + undone, caption, PromptButtons::Ok,
                    PromptIcon::Information);
                return;
            }
            if (!messages.ApplySearch(std::move(*job))) {
                Ask(window(), QStringLiteral("The list changed during the search. ") + undone, caption,
                    PromptButtons::Ok, PromptIcon::Warning);
                return;
            }
            ShowSearchResult();
            act();
        },
        QStringLiteral("The search could not be finished: %1. ") + undone);
}
