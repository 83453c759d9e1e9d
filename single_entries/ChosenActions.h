#pragma once

#include "platform/Prompts.h"
#include "single_entries/MessageSet.h"

#include <QString>
#include <functional>

class PageWork;
class QWidget;
class SearchPause;

// The rules every action on chosen messages follows, in one place: nothing starts while the page loads or a job
// runs; typed text whose search waits for a pause is searched first, so a button acts on the rows that match what
// the box says; and after a question the rows must still mean what they meant when they were chosen.
class ChosenActions {
public:
    // What the gate and the actions behind it need of their page.
    class Host {
    public:
        virtual bool IsBusy() const = 0;
        virtual QString TypedSearch() const = 0;
        // The search just run shown: rows, selection, count.
        virtual void ShowSearchResult() = 0;
        // The page's prompts, which hold the delayed search while they are open.
        virtual PromptAnswer Ask(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                                 PromptIcon icon) = 0;
        virtual QString AskSavePath(const QString& filter, const QString& defaultExtension) = 0;

    protected:
        ~Host() = default;
    };

    ChosenActions(Host& host, QWidget* page, MessageSet& messages, PageWork& work, SearchPause& pause);

    // Runs act unless the page is busy, after a pending search (a large one as a job). When that job is cancelled
    // or fails act never runs, and the user is told so, then `undone` ("Nothing was deleted.").
    void Run(const QString& undone, std::function<void()> act);
    // Runs act at once unless the page is busy; refused runs instead when it is. A pending search stays pending.
    void RunNow(const std::function<void()>& act, const std::function<void()>& refused = {});
    // After a question: true when the rows still mean what they meant when chosen; else tells the user `words`.
    bool StillChosen(const MessageSet::Chosen& chosen, QWidget* owner, const QString& words);

private:
    Host& host;
    QWidget* page;
    MessageSet& messages;
    PageWork& work;
    SearchPause& pause;
};
