#pragma once

#include "platform/Prompts.h"
#include "single_entries/MessageData.h"
#include "store/CppSQLite3DB.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

class CDlgMain;
class CListCtrlMessages;
struct LoadResult;
struct LoadSnapshot;
struct LvDispInfo;

namespace Ui {
class DlgSingle;
}

// The Single Entries page: every message of one account in a virtual list, with sorting, instant search,
// selection, preview, deletion and export. Handlers are public so that tests and the benchmark drive them.
class CDlgSingle : public QWidget {
    Q_OBJECT
public:
    explicit CDlgSingle(Prompts& prompts, QWidget* parent = nullptr);
    ~CDlgSingle() override;

    bool OnInitDialog();
    // Hand-over from the main window each time the page is shown; reloads only when something changed.
    void ShowAccount(CDlgMain* accountPage);

    // Loading (Loader.cpp).
    void StartLoading(LoadSnapshot snapshot);
    static void LoaderThread(CDlgSingle* page, LoadSnapshot snapshot);
    // Posts a message from the loader thread (see loaderPosts).
    void PostFromLoader(int msg, quintptr wParam, qintptr lParam);
    long OnLoadProgress(quintptr wParam, qintptr lParam);
    long OnLoadDone(quintptr wParam, qintptr lParam);

    // List texts and sorting (MessageList.cpp).
    void OnGetDispInfo(LvDispInfo& info);
    long OnSortColumn(quintptr column, qintptr direction);
    const MessageData& RecordOfRow(int row) const;
    int PositionOfRow(int row) const;
    // The messages a button press works on, taken from rows before anything can change what a row names.
    struct ChosenMessages {
        std::vector<int> positions; // in records
        std::vector<qint64> ids;
        unsigned generation = 0; // recordsGeneration when taken
    };
    ChosenMessages ChooseRows(const std::vector<int>& rows) const;
    QString CellText(const MessageData& record, int column) const;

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
    struct DeletionOutcome {
        std::vector<int> deleted; // indexes into the ids given whose deletion was committed, ascending
        int failed = 0;           // messages still in the database
        QString errorText;        // the first error the database gave
    };
    // The database part: one connection, one transaction, one prepared statement reused.
    DeletionOutcome DeleteFromDatabase(const std::vector<qint64>& ids);
    // The in-memory part: one stable pass over records, viewIndex shortened to match.
    void RemoveRecords(std::vector<int> positions);

    // Export (PageExport.cpp).
    void OnExportSelected();
    void OnExportAll();
    void ExportMessages(const ChosenMessages& chosen);

    // Texts of the count and its caption; the caption labels the count for screen readers, the number is its name.
    void ShowCount(int count, const QString& caption);
    void ShowCount(int count);

    Ui::DlgSingle& Form() { return *ui; }
    CListCtrlMessages* List() const;

    // Page state.
    CDlgMain* accountPage = nullptr;
    QString databasePath;
    QString accountName;
    int accountIndex = -1;
    std::vector<MessageData> records;
    std::vector<int> viewIndex;
    ContactIndexByName contactIndexByName;
    ContactCache contactsByIndex;
    int filtered = 0;
    int loading = 0;
    int lastLoadFiltered = 0;
    qint64 lastFrom = 0;
    qint64 lastTo = 0;
    qint32 searchStartMs = 0;
    int searchTimerId = 0;
    // Counts changes of records (a load handed over or done, a deletion): positions taken before stay valid only
    // while it holds still.
    unsigned recordsGeneration = 0;
    // How long a deletion waits for a database another program holds.
    int busyTimeoutMs = CppSQLite3DB::kDefaultBusyTimeoutMs;
    // Above zero while a message box or file dialog is open: the delayed search waits, so no row changes meaning
    // under a question about it.
    int promptsOpen = 0;

    // Above this many records the search waits for a pause in typing.
    static constexpr int kInstantSearchLimit = 100000;
    static constexpr int kSearchPauseMs = 500;
    static constexpr int kSearchTimerPeriodMs = 100;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WireMessageMap();
    void FitCaptions();
    void EmptySearchBox();
    void StopLoader();
    // Ends a load that cannot be shown: an empty list, and nothing kept that would stop the next switch retrying.
    void DropShownAccount();
    // The page's prompts, holding the delayed search while they are open.
    PromptAnswer Ask(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                     PromptIcon icon);
    QString AskSavePath(const QString& filter, const QString& defaultExtension);

    Prompts& prompts;
    std::unique_ptr<Ui::DlgSingle> ui;
    std::unordered_map<int, std::function<long(quintptr, qintptr)>> appMessages;

    // The loader thread of the running load; it publishes its result here before posting completion.
    std::thread loaderThread;
    std::atomic<bool> stopLoading{false};
    std::atomic<LoadResult*> loadResult{nullptr};

public:
    // Counts the loader's posts; an acquire of it orders the loader's event before whoever reads it.
    std::atomic<unsigned> loaderPosts{0};
};
