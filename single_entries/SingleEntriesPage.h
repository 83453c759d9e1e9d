#pragma once

#include "controls/ProgressWindow.h"
#include "platform/JobRunner.h"
#include "platform/Prompts.h"
#include "single_entries/MessageSet.h"
#include "store/Database.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

class AccountHistoryPage;
class MessageListView;
struct DeletionOutcome;
struct LoadResult;
struct LoadSnapshot;
struct CellRequest;

namespace Ui {
class SingleEntriesPage;
}

// The Single Entries page: every message of one account in a virtual list, with sorting, instant search,
// selection, preview, deletion and export. A thin widget over its message set: the handlers turn events into calls
// on the set, and long work (deletion, export, large sorts and searches) runs as jobs off the interface thread.
// Handlers are public so that tests and the benchmark drive them.
class SingleEntriesPage : public QWidget {
    Q_OBJECT
public:
    explicit SingleEntriesPage(Prompts& prompts, QWidget* parent = nullptr);
    ~SingleEntriesPage() override;

    bool Initialize();
    // Hand-over from the main window each time the page is shown; reloads only when something changed.
    void ShowAccount(AccountHistoryPage* accountPage);

    // Loading (PageLoading.cpp).
    long OnLoadProgress(quintptr wParam, qintptr lParam);
    long OnLoadDone(quintptr wParam, qintptr lParam);
    // The end of a load: its messages are shown (or its failure told). Tests and the benchmark hand over messages
    // they made themselves this way.
    void TakeLoadResult(LoadResult&& result);

    // List texts and sorting (MessageList.cpp).
    void FillCell(CellRequest& info);
    long OnSortColumn(quintptr column, qintptr direction);
    const MessageData& RecordOfRow(int row) const;

    // Instant search (Search.cpp).
    void OnSearchChange();
    long OnSearchKeyUp(quintptr wParam, qintptr lParam);
    void OnSearchTimer(int timerId);
    int RunSearch(const QString& text);

    // Selection, preview, deletion (Deletion.cpp).
    void OnSelectAll();
    void OnListClick(QPoint viewportPos);
    void RefreshPreview();
    void OnListActivate(int row);
    void OnDeleteSelected();

    // Export (PageExport.cpp).
    void OnExportSelected();
    void OnExportAll();

    // What the page holds and does, for the main window, tests and the benchmark.
    const MessageSet& Messages() const { return messages; }
    bool IsLoading() const { return loading; }
    // A load or a job runs: the account choice must not change and the page must not be left.
    bool IsBusy() const;
    JobRunner& Jobs() { return jobs; }
    ProgressWindow* Progress() const { return progress; }
    // The window of a load waiting for a held file.
    ProgressWindow* LoadProgress() const { return loadProgress; }
    // Stops the load and the job (a deletion rolls back) and waits for them: the window is closing. With withinMs,
    // waits that long at most; false when the job is still at work then (a long rollback).
    bool StopWork(int withinMs = -1);
    // Waits until no load and no job runs, handling their completions; false after timeoutMs.
    bool WaitIdle(int timeoutMs = 600000);
    bool SearchPending() const { return searchTimerId != 0; }
    // How long a deletion waits for a database another program holds.
    void SetBusyTimeout(int ms) { busyTimeoutMs = ms; }
    // Sorts of more rows than this run as jobs; smaller ones at once. (A delayed search, above the instant-search
    // limit, is always a job.)
    void SetBackgroundRows(int rows) { backgroundRows = rows; }
    const QString& DatabasePath() const { return databasePath; }
    // An acquire of the loader's post count: orders the loader's events before whoever reads them (for a thread
    // checker that cannot see inside the event queue).
    unsigned LoaderPostsSeen() const { return loaderPosts.load(std::memory_order_acquire); }

    Ui::SingleEntriesPage& Form() { return *ui; }
    MessageListView* List() const;

    // Above this many records the search waits for a pause in typing.
    static constexpr int kInstantSearchLimit = 100000;
    static constexpr int kSearchPauseMs = 500;
    static constexpr int kSearchTimerPeriodMs = 100;
    // A message-text sort of this many rows takes about 10 ms; more would be felt.
    static constexpr int kBackgroundSortRows = 20000;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WireMessageMap();
    void FitCaptions();
    void EmptySearchBox();
    // Texts of the count and its caption; the caption labels the count for screen readers, the number is its name.
    void ShowCount(int count, const QString& caption);
    void ShowCount(int count);
    // The list after its rows changed meaning: row count, the selected messages highlighted where they now are,
    // repaint.
    void ShowRows();

    // Loading.
    void StartLoading(LoadSnapshot snapshot);
    void PostFromLoader(int msg, quintptr wParam, qintptr lParam);
    void StopLoader();
    void DropShownAccount();

    // Searching: a search text the delayed mode has not run yet is run before act, so a button acts on the rows
    // that match what the box says; a large one as a job. When that job is cancelled act never runs, and the user
    // is told the search was cancelled, then `undone` ("Nothing was deleted.").
    void AfterPendingSearch(const QString& undone, std::function<void()> act);
    void ShowSearchResult();
    void StartSearchJob(const QString& text);

    // Jobs: the controls that would change what a job works on are disabled while it runs. A search leaves the
    // search box to the user: typing on cancels it.
    // When the work fails (it threw: out of memory, say), finished is not called; the user is told failedWords
    // with the reason as %1, and the list keeps what it showed.
    enum class JobKind { Changes, Search };
    bool StartJob(const QString& description, std::function<void(JobContext&)> work,
                  std::function<void(bool stopped)> finished, const QString& failedWords,
                  JobKind kind = JobKind::Changes);
    void EnableControls(bool enable, JobKind kind);
    // The number as the user's locale writes it.
    static QString Count(qint64 number);

    // Deletion and export.
    void DeleteSelected();
    // False, after telling the user which, when a chosen message has no usable id.
    bool AllHaveIds(const MessageSet::Chosen& chosen);
    void FinishDeletion(const MessageSet::Chosen& chosen, const DeletionOutcome& outcome, bool stopped);
    void ExportChosen(MessageSet::Chosen&& chosen);

    // The page's prompts, holding the delayed search while they are open.
    PromptAnswer Ask(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                     PromptIcon icon);
    QString AskSavePath(const QString& filter, const QString& defaultExtension);

    Prompts& prompts;
    std::unique_ptr<Ui::SingleEntriesPage> ui;
    std::unordered_map<int, std::function<long(quintptr, qintptr)>> appMessages;
    MessageSet messages;
    JobRunner jobs;
    // Owned by the window the page sits in; deleted with the page, before the runner it shows.
    QPointer<ProgressWindow> progress;

    // The account shown and the choice it was loaded with.
    AccountHistoryPage* accountPage = nullptr;
    QString databasePath;
    QString accountName;
    int accountIndex = -1;
    // The account page's history generation the shown messages were loaded at.
    quint64 shownHistoryGeneration = 0;
    bool lastLoadFiltered = false;
    qint64 lastFrom = 0;
    qint64 lastTo = 0;

    bool loading = false;
    qint32 searchStartMs = 0;
    int searchTimerId = 0;
    int busyTimeoutMs = Database::kDefaultBusyTimeoutMs;
    int backgroundRows = kBackgroundSortRows;
    // Above zero while a message box or file dialog is open: the delayed search waits, so no row changes meaning
    // under a question about it.
    int promptsOpen = 0;
    bool searchJobRunning = false;
    // Set once the page stops its work for good: jobs that end then report nothing.
    bool stopping = false;

    // Frees the texts of deleted messages, so the interface thread does not wait for a million frees.
    std::thread disposer;
    void DisposeLater(std::shared_ptr<const void> gone);

    // Runs the loads, one at a time. Its window shows only while a load waits for a file another program holds,
    // and its Cancel then leaves the page empty.
    JobRunner loads;
    QPointer<ProgressWindow> loadProgress;
    // Set while a load is stopped to make way for another: its end shows nothing.
    bool replacingLoad = false;
    // Counts the loader's posts; an acquire of it orders the loader's event before whoever reads it.
    std::atomic<unsigned> loaderPosts{0};
};
