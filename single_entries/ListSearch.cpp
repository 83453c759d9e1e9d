#include "single_entries/ListSearch.h"

#include "controls/PageWork.h"
#include "single_entries/Counts.h"
#include "single_entries/MessageSet.h"

#include <memory>

ListSearch::ListSearch(Host& host, MessageSet& messages, PageWork& work) : host(host), messages(messages), work(work) {
    connect(&pause, &SearchPause::due, this, &ListSearch::SearchTypedText);
    connect(&work.Jobs(), &JobRunner::ended, &pause, &SearchPause::Resume);
    // Nothing of a failed search is taken: the list shows what it showed before.
    connect(&work, &PageWork::failed, this, [this] { jobRunning = false; });
}

void ListSearch::TextChanged() {
    if (host.IsLoading())
        return;
    // A search still running works on the text before this change.
    if (work.Running() && jobRunning)
        work.Jobs().CancelAndWait();
    emit rowsChanging();
    const QString text = host.TypedSearch();
    if (text.isEmpty()) {
        pause.Drop();
        messages.SearchNow(QString());
        emit cleared();
        return;
    }
    // Large sets wait for a pause in typing (WaitForTypingPause).
    if (messages.Count() > SearchPause::kInstantSearchLimit)
        return;
    messages.SearchNow(text);
    emit found();
}

void ListSearch::WaitForTypingPause() {
    if (host.IsLoading() || messages.Count() <= SearchPause::kInstantSearchLimit || host.TypedSearch().isEmpty())
        return;
    pause.Restart();
}

void ListSearch::SearchTypedText() {
    // A box or dialog is open over rows the user chose, or a job works on the shown messages: the search runs
    // once they are done.
    const bool loading = host.IsLoading();
    if (questionsOpen > 0 || (work.Running() && !loading)) {
        pause.Hold();
        return;
    }
    pause.Drop();
    if (loading)
        return;
    const QString text = host.TypedSearch();
    if (!text.isEmpty())
        StartJob(text);
}

void ListSearch::StartJob(const QString& text) {
    auto job = std::make_shared<MessageSet::SearchJob>(messages.PrepareSearch(text));
    jobRunning = true;
    const bool started = work.Start(
        QStringLiteral("Searching %1 messages…").arg(CountText(messages.Count())),
        [job](JobContext& context) { MessageSet::Search(*job, &context.StopFlag()); },
        [this, job](bool stopped) {
            jobRunning = false;
            // A stopped search leaves the last result; the box's newer text is searched when asked for.
            if (!stopped && messages.ApplySearch(std::move(*job)))
                emit found();
        },
        QStringLiteral("The search could not be finished: %1. The list shows what it showed before."));
    if (!started)
        jobRunning = false;
}
