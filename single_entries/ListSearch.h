#pragma once

#include "single_entries/SearchPause.h"

#include <QObject>
#include <QString>

class MessageSet;
class PageWork;

// The search box's search of the page's list: a small set is searched as the text changes; a large one once typing
// pauses, as a job of the page that typing on cancels. It waits while a question is open or another job runs, so
// no row changes meaning under a question about it or under a job's work.
class ListSearch : public QObject {
    Q_OBJECT
public:
    // What the search needs of its page.
    class Host {
    public:
        virtual bool IsLoading() const = 0;
        virtual QString TypedSearch() const = 0;

    protected:
        ~Host() = default;
    };

    // Held while a message box or file dialog is open: the delayed search waits, and may run once the last closes.
    class QuestionHold {
    public:
        explicit QuestionHold(ListSearch& search) : search(search) { ++search.questionsOpen; }
        ~QuestionHold() {
            if (--search.questionsOpen == 0)
                search.pause.Resume();
        }
        QuestionHold(const QuestionHold&) = delete;
        QuestionHold& operator=(const QuestionHold&) = delete;

    private:
        ListSearch& search;
    };

    ListSearch(Host& host, MessageSet& messages, PageWork& work);

    // The box's text changed: the list shows what matches (a large set waits for a pause in typing).
    void TextChanged();
    // A key changed the text: a large set is searched once typing pauses.
    void WaitForTypingPause();
    // Typed text waits for a pause in typing (or for a question or job to end) before it is searched.
    bool Pending() const { return pause.Pending(); }
    // The page's running job is a delayed search: the box stays with the user, as typing on cancels it.
    bool JobRunning() const { return jobRunning; }
    // The gate searches pending text itself before a button acts.
    SearchPause& Pause() { return pause; }

signals:
    // The text changed: the rows are about to change, the page drops its selection.
    void rowsChanging();
    // The rows shown are those found for the box's text.
    void found();
    // The box was emptied: the whole list is shown again.
    void cleared();

private:
    void SearchTypedText();
    void StartJob(const QString& text);

    Host& host;
    MessageSet& messages;
    PageWork& work;
    SearchPause pause;
    int questionsOpen = 0;
    bool jobRunning = false;
};
