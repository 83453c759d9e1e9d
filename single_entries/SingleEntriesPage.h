#pragma once

#include "controls/PageWork.h"
#include "platform/Prompts.h"
#include "single_entries/ChosenActions.h"
#include "single_entries/ChosenDeletion.h"
#include "single_entries/ChosenExport.h"
#include "single_entries/ListSearch.h"
#include "single_entries/MessageSet.h"
#include "single_entries/ShownAccount.h"
#include "store/Database.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>

class AccountHistoryPage;
class JobRunner;
class MessageListView;
class MessageLoads;
class ProgressWindow;
struct LoadResult;
struct LoadSnapshot;
struct CellRequest;

namespace Ui {
class SingleEntriesPage;
}

// The Single Entries page: every message of one account in a virtual list, with sorting, instant search,
// selection, preview, deletion and export. A thin widget over its message set: its slots turn the user's acts into
// calls on the set; loads run on MessageLoads, and long work (deletion, export, large sorts and searches) as jobs
// of its PageWork. Every action on chosen messages goes through the gate (ChosenActions).
class SingleEntriesPage : public QWidget, private ChosenActions::Host, private ListSearch::Host {
    Q_OBJECT
public:
    explicit SingleEntriesPage(Prompts& prompts, QWidget* parent = nullptr);
    ~SingleEntriesPage() override;

    bool Initialize();
    // Hand-over from the main window each time the page is shown; reloads only when something changed.
    void ShowAccount(AccountHistoryPage* accountPage);

    // The end of a load: its messages are shown (or its failure told). Tests and the benchmark hand over messages
    // they made themselves this way.
    void TakeLoadResult(LoadResult&& result);

    // The list's texts.
    void FillCell(CellRequest& info);
    const MessageData& RecordOfRow(int row) const;
    // Searches at once, without showing; the number of rows found.
    int RunSearch(const QString& text);

    // What the page holds and does, for the main window, tests and the benchmark.
    const MessageSet& Messages() const { return messages; }
    bool IsLoading() const override { return loading; }
    // A load or a job runs: the account choice must not change and the page must not be left.
    bool IsBusy() const override;
    JobRunner& Jobs() { return work.Jobs(); }
    ProgressWindow* Progress() const { return work.Progress(); }
    // The window of a load waiting for a held file.
    ProgressWindow* LoadProgress() const;
    // Stops the load and the job (a deletion rolls back) and waits for them: the window is closing. With withinMs,
    // waits that long at most; false when the job is still at work then (a long rollback).
    bool StopWork(int withinMs = -1);
    // Typed text waits for a pause in typing (or for a question or job to end) before it is searched.
    bool SearchPending() const { return search.Pending(); }
    // How long a deletion waits for a database another program holds.
    void SetBusyTimeout(int ms) { busyTimeoutMs = ms; }
    const QString& DatabasePath() const { return shown.DatabasePath(); }

    Ui::SingleEntriesPage& Form() { return *ui; }
    MessageListView* List() const;

    static constexpr int kInstantSearchLimit = SearchPause::kInstantSearchLimit;
    static constexpr int kSearchPauseMs = SearchPause::kPauseMs;
    // A message-text sort of this many rows takes about 10 ms; more would be felt.
    static constexpr int kBackgroundSortRows = 20000;

public slots:
    void SortByColumn(int column, bool descending);
    void ToggleSelectAll();
    void DeleteSelected();
    void ExportSelected();
    void ExportAll();
    // A key changed the text: a large set is searched once typing pauses.
    void WaitForTypingPause();
    void ShowClickedMessage(QPoint viewportPos);
    // The preview shows the first selected message (after the keys moved the selection).
    void RefreshPreview();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend struct SingleEntriesPageTestAccess;

    void Wire();
    void EmptySearchBox();
    // Texts of the count and its caption; the caption labels the count for screen readers, the number is its name.
    void ShowCount(int count, const QString& caption);
    void ShowCount(int count);
    // The list after its rows changed meaning: row count, the selected messages highlighted where they now are,
    // repaint.
    void ShowRows();
    // The list after a deletion took messages out of the set.
    void ShowRemainingRows();

    // Loading.
    void StartLoading(LoadSnapshot snapshot);
    void ShowLoadProgress(int count);
    void LoadCancelled();
    void DropShownAccount();

    // Searching: the rows found for the box's text, or all rows again once it is empty.
    void ShowSearchResult() override;
    void ShowAllRows();
    void ShowSearchRows(const QString& caption);
    QString TypedSearch() const override;

    // The controls that would change what a job works on are disabled while it runs; a search leaves the search box
    // to the user: typing on cancels it.
    void EnableControls(bool enable);

    // The page's prompts, holding the delayed search while they are open.
    PromptAnswer Ask(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                     PromptIcon icon) override;
    QString AskSavePath(const QString& filter, const QString& defaultExtension) override;

    Prompts& prompts;
    std::unique_ptr<Ui::SingleEntriesPage> ui;
    MessageSet messages;
    PageWork work;
    ListSearch search;
    ChosenActions gate;
    ChosenDeletion deletion;
    ChosenExport exporter;
    // A child of the page.
    MessageLoads* loads = nullptr;

    AccountHistoryPage* accountPage = nullptr;
    ShownAccount shown;

    bool loading = false;
    int busyTimeoutMs = Database::kDefaultBusyTimeoutMs;
    // Sorts of more rows than this run as jobs; smaller ones at once. (A delayed search, above the instant-search
    // limit, is always a job.)
    int backgroundRows = kBackgroundSortRows;
};
