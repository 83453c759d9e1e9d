#include "single_entries/SingleEntriesPage.h"

#include "account_history/AccountHistoryPage.h"
#include "controls/MessageListView.h"
#include "controls/ProgressWindow.h"
#include "platform/AppMessage.h"
#include "platform/Prompts.h"
#include "single_entries/Loader.h"
#include "store/Dates.h"

#include "ui_SingleEntriesPage.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

void SingleEntriesPage::ShowAccount(AccountHistoryPage* page) {
    accountPage = page;
    // A load or a job is under way: the main window never hands over then; ignore it if it happens.
    if (page == nullptr || IsBusy())
        return;
    const int selected = page->SelectedAccount();
    if (selected < 0 || selected >= int(page->Accounts().size()))
        return;
    const AccountRecord& account = page->Accounts()[size_t(selected)];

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

    const bool sameRange = between ? (lastLoadFiltered && *from == lastFrom && *to == lastTo) : !lastLoadFiltered;
    if (account.databasePath == databasePath && account.accountName == accountName &&
        page->HistoryGeneration() == shownHistoryGeneration && sameRange)
        return;

    shownHistoryGeneration = page->HistoryGeneration();
    databasePath = account.databasePath;
    accountName = account.accountName;
    accountIndex = account.listIndex;
    MessageSet::RecordsPtr previousRecords = messages.TakeRecords();
    EmptySearchBox();
    ui->countCaption->setText(QStringLiteral("Total Records:"));

    LoadSnapshot snapshot;
    snapshot.databasePath = databasePath;
    snapshot.accountName = accountName;
    snapshot.accountIndex = accountIndex;
    snapshot.useRange = between;
    if (between) {
        lastLoadFiltered = true;
        lastFrom = *from;
        lastTo = *to;
        snapshot.startBound = bounds->low;
        snapshot.endBound = bounds->high;
    } else {
        lastLoadFiltered = false;
    }
    snapshot.contacts = page->Contacts();
    snapshot.previousRecords = std::move(previousRecords);
    StartLoading(std::move(snapshot));
}

void SingleEntriesPage::DropShownAccount() {
    databasePath.clear();
    accountName.clear();
    accountIndex = -1;
    messages.Clear();
    ui->previewBox->clear();
    // The empty box's change handler empties the list, its selection and sort mark, and shows the count 0.
    EmptySearchBox();
}

void SingleEntriesPage::StartLoading(LoadSnapshot snapshot) {
    StopLoader();
    loading = true;
    messages.Clear();
    ui->previewBox->clear();
    List()->ResetSortState();
    // Made at the first load, when the page sits in its window: its parent is that window.
    if (loadProgress == nullptr) {
        loadProgress = new ProgressWindow(loads, this);
        loadProgress->ShowOnlyWhileWaiting();
    }
    auto result = std::make_shared<LoadResult>();
    const bool started = loads.Start(
        QStringLiteral("Loading the messages…"),
        [this, result, snapshot = std::move(snapshot)](JobContext& context) mutable {
            snapshot.previousRecords.reset();
            MessageLoader loader(std::move(snapshot));
            loader.LoadMessages(
                context.StopFlag(),
                [this, &context](int count) {
                    if (!context.Stopped())
                        PostFromLoader(WM_APP + 2, quintptr(count), 0);
                },
                &context.WaitingFlag());
            *result = std::move(loader.result);
        },
        [this, result](bool stopped) {
            if (replacingLoad)
                return;
            if (stopping) {
                loading = false;
                return;
            }
            if (stopped) {
                // Cancelled while waiting for a held file: nothing of this account is shown, and the page can be
                // left.
                loading = false;
                DropShownAccount();
                return;
            }
            // Only memory can fail outside the loader's own handling; its records are gone by now.
            if (!loads.Failure().isEmpty())
                MarkOutOfMemory(*result);
            TakeLoadResult(std::move(*result));
        });
    if (!started)
        loading = false;
}

void SingleEntriesPage::PostFromLoader(int msg, quintptr wParam, qintptr lParam) {
    // As PostAppMessage, with a release between making the event and queueing it: Qt's queue is invisible to
    // ThreadSanitizer, and event() acquires before it reads the event.
    auto* message = new AppMessageEvent(msg, wParam, lParam);
    loaderPosts.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(this, message);
}

void SingleEntriesPage::StopLoader() {
    replacingLoad = true;
    loads.CancelAndWait();
    replacingLoad = false;
}

long SingleEntriesPage::OnLoadProgress(quintptr wParam, qintptr) {
    // A count posted just before a load ended (or was stopped) comes after it: the count shown then stays.
    if (loading)
        ui->countText->setText(QString::number(qint64(wParam)));
    return 0;
}

long SingleEntriesPage::OnLoadDone(quintptr, qintptr lParam) {
    // The load's end comes through its runner; this message is the list's request to refresh the preview.
    if (lParam == 1)
        RefreshPreview();
    return 0;
}

void SingleEntriesPage::TakeLoadResult(LoadResult&& result) {
    if (IsBusy() && !loading)
        return;
    if (result.failed) {
        // A list read only in part would offer deletion and export on a choice the user did not make whole.
        loading = false;
        DropShownAccount();
        const QString text = result.outOfMemory
                                 ? QStringLiteral("Not enough memory to load the messages.")
                                 : QStringLiteral("The messages could not be read.\n%1").arg(result.errorText);
        Ask(this, text, QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    messages.Replace(std::move(result));

    List()->SetRowCount(messages.RowCount());
    ShowCount(messages.RowCount(), QStringLiteral("Total Records:"));
    List()->RepaintAll();
    loading = false;
    EmptySearchBox();
    ui->previewBox->clear();
}
