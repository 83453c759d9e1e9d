#include "single_entries/CDlgSingle.h"

#include "account_history/CDlgMain.h"
#include "controls/CListCtrlMessages.h"
#include "platform/AppMessage.h"
#include "platform/Prompts.h"
#include "single_entries/Loader.h"
#include "store/Dates.h"

#include "ui_DlgSingle.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

void CDlgSingle::ShowAccount(CDlgMain* page) {
    accountPage = page;
    // A load or a deletion is under way: the main window never hands over then; ignore it if it happens.
    if (page == nullptr || loading)
        return;
    const int selected = page->SelectedAccount();
    if (selected < 0 || selected >= int(page->accountRecords.size()))
        return;
    const Accounts& account = page->accountRecords[size_t(selected)];

    const bool between = page->IsBetweenChecked();
    std::optional<qint64> from;
    std::optional<qint64> to;
    std::optional<DateRange> bounds;
    if (between) {
        const QDateTime start = page->RangeStart();
        const QDateTime end = page->RangeEnd();
        from = ToSeconds(start);
        to = ToSeconds(end);
        bounds = RangeBounds(start, end);
        if (!from || !to || !bounds) {
            // The list must not go on showing another choice's messages for deletion and export.
            DropShownAccount();
            Ask(this, QStringLiteral("The chosen dates cannot be used for loading the messages."),
                QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
            return;
        }
    }

    const bool sameRange =
        between ? (lastLoadFiltered == 1 && *from == lastFrom && *to == lastTo) : lastLoadFiltered == 0;
    if (account.databasePath == databasePath && account.accountName == accountName && page->historyChanged == 0 &&
        sameRange)
        return;

    page->historyChanged = 0;
    databasePath = account.databasePath;
    accountName = account.accountName;
    accountIndex = account.listIndex;
    std::vector<MessageData> previousRecords = std::move(records);
    records = std::vector<MessageData>();
    std::vector<int>().swap(viewIndex);
    ++recordsGeneration;
    EmptySearchBox();
    ui->countCaption->setText(QStringLiteral("Total Records:"));

    LoadSnapshot snapshot;
    snapshot.databasePath = databasePath;
    snapshot.accountName = accountName;
    snapshot.accountIndex = accountIndex;
    snapshot.useRange = between;
    if (between) {
        lastLoadFiltered = 1;
        lastFrom = *from;
        lastTo = *to;
        snapshot.startBound = bounds->low;
        snapshot.endBound = bounds->high;
    } else {
        lastLoadFiltered = 0;
    }
    snapshot.contacts = page->contactRecords;
    snapshot.previousRecords = std::move(previousRecords);
    StartLoading(std::move(snapshot));
}

void CDlgSingle::DropShownAccount() {
    databasePath.clear();
    accountName.clear();
    accountIndex = -1;
    std::vector<MessageData>().swap(records);
    std::vector<int>().swap(viewIndex);
    contactsByIndex.clear();
    contactIndexByName.clear();
    ++recordsGeneration;
    ui->previewBox->clear();
    // The empty box's change handler empties the list, its selection and sort mark, and shows the count 0.
    EmptySearchBox();
}

void CDlgSingle::StartLoading(LoadSnapshot snapshot) {
    StopLoader();
    loading = 1;
    contactsByIndex.clear();
    contactIndexByName.clear();
    ui->previewBox->clear();
    List()->ResetSortState();
    stopLoading.store(false);
    loaderThread = std::thread(&CDlgSingle::LoaderThread, this, std::move(snapshot));
}

void CDlgSingle::LoaderThread(CDlgSingle* page, LoadSnapshot snapshot) {
    // An exception leaving the thread would end the program; whatever fails becomes a failed load.
    std::unique_ptr<LoadResult> result;
    try {
        std::vector<MessageData>().swap(snapshot.previousRecords);
        MessageLoader loader(std::move(snapshot));
        loader.LoadMessages(page->stopLoading, [page](int count) {
            if (!page->stopLoading.load(std::memory_order_relaxed))
                page->PostFromLoader(WM_APP + 2, quintptr(count), 0);
        });
        result = std::make_unique<LoadResult>(std::move(loader.result));
    } catch (...) {
        // Only memory can run out here: the loader itself catches everything. Its records are gone by now.
        try {
            result = std::make_unique<LoadResult>();
            MarkOutOfMemory(*result);
        } catch (...) {
        }
    }
    page->loadResult.store(result.release(), std::memory_order_release);
    // The very last action of the thread.
    try {
        page->PostFromLoader(WM_APP + 12, 0, 0);
    } catch (...) {
    }
}

void CDlgSingle::PostFromLoader(int msg, quintptr wParam, qintptr lParam) {
    // As PostAppMessage, with a release between making the event and queueing it: Qt's queue is invisible to
    // ThreadSanitizer, and event() acquires before it reads the event.
    auto* message = new AppMessageEvent(msg, wParam, lParam);
    loaderPosts.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(this, message);
}

void CDlgSingle::StopLoader() {
    stopLoading.store(true);
    if (loaderThread.joinable())
        loaderThread.join();
    delete loadResult.exchange(nullptr, std::memory_order_acq_rel);
}

long CDlgSingle::OnLoadProgress(quintptr wParam, qintptr) {
    ui->countText->setText(QString::number(qint64(wParam)));
    return 0;
}

long CDlgSingle::OnLoadDone(quintptr, qintptr lParam) {
    if (lParam == 1) {
        RefreshPreview();
        return 0;
    }
    std::unique_ptr<LoadResult> result(loadResult.exchange(nullptr, std::memory_order_acquire));
    if (!result)
        return 0;
    if (loaderThread.joinable())
        loaderThread.join();
    if (result->failed) {
        // A list read only in part would offer deletion and export on a choice the user did not make whole.
        loading = 0;
        DropShownAccount();
        Ask(this, QStringLiteral("The messages could not be read.\n%1").arg(result->errorText),
            QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
        return 0;
    }
    records = std::move(result->records);
    viewIndex = std::move(result->viewIndex);
    contactIndexByName = std::move(result->contactIndexByName);
    contactsByIndex = std::move(result->contactsByIndex);

    List()->SetItemCount(int(records.size()));
    ShowCount(int(records.size()), QStringLiteral("Total Records:"));
    List()->InvalidateAll();
    ++recordsGeneration;
    loading = 0;
    EmptySearchBox();
    ui->previewBox->clear();
    return 0;
}
