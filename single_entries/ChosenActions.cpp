/*
 * Runs a button's action on a list that matches the text typed in the search box. If that text has
 * not been searched yet, Run searches first, directly for a small set or as a cancellable job for
 * a large one, shows the result and then acts. A busy host, a cancelled search or a changed list
 * means the action does not run.
 */
#include "single_entries/ChosenActions.h"

#include "controls/PageWork.h"
#include "platform/WaitCursor.h"
#include "single_entries/Counts.h"
#include "single_entries/SearchPause.h"

#include <QWidget>
#include <memory>

namespace {
const QString kTalvoro = QStringLiteral("Talvoro");
}

ChosenActions::ChosenActions(Host& host, QWidget* page, MessageSet& messages, PageWork& work, SearchPause& pause)
    : host(host), page(page), messages(messages), work(work), pause(pause) {}

void ChosenActions::RunNow(const std::function<void()>& act, const std::function<void()>& refused) {
    if (!host.IsBusy())
        act();
    else if (refused)
        refused();
}

// The generation taken with the choice must still be current, otherwise its positions may name
// other messages; on false the caller has to give up.
bool ChosenActions::StillChosen(const MessageSet::Chosen& chosen, QWidget* owner, const QString& words) {
    if (chosen.generation == messages.Generation())
        return true;
    host.Ask(owner, words, kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

void ChosenActions::Run(const QString& undone, std::function<void()> act) {
    if (host.IsBusy())
        return;
    const QString text = host.TypedSearch();
    // An empty box needs no search, nor does a filter already made from this same text.
    if (text.isEmpty() || (messages.Filtered() && text == messages.SearchText())) {
        act();
        return;
    }
    pause.Drop();
    if (messages.Count() <= SearchPause::kInstantSearchLimit) {
        // The guard lives to the end of this block, so the wait cursor also covers act.
        WaitCursor wait;
        messages.SearchNow(text);
        host.ShowSearchResult();
        act();
        return;
    }
    // As long as the delayed search, so it may be cancelled the same way; the box waits with the buttons, as the
    // button acts on what it says.
    auto job = std::make_shared<MessageSet::SearchJob>(messages.PrepareSearch(text));
    work.Start(
        QStringLiteral("Searching %1 messages…").arg(CountText(messages.Count())),
        [job](JobContext& context) { MessageSet::Search(*job, &context.StopFlag()); },
        [this, job, undone, act = std::move(act)](bool stopped) {
            if (work.Stopping())
                return;
            if (stopped) {
                host.Ask(page->window(), QStringLiteral("The search was cancelled. ") + undone, kTalvoro,
                         PromptButtons::Ok, PromptIcon::Information);
                return;
            }
            // The job searched a prepared copy of the request, so its result is refused if the
            // list has changed meanwhile.
            if (!messages.ApplySearch(std::move(*job))) {
                host.Ask(page->window(), QStringLiteral("The list changed during the search. ") + undone, kTalvoro,
                         PromptButtons::Ok, PromptIcon::Warning);
                return;
            }
            host.ShowSearchResult();
            act();
        },
        QStringLiteral("The search could not be finished: %1. ") + undone);
}
