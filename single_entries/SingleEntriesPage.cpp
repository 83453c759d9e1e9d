#include "single_entries/SingleEntriesPage.h"

#include "account_history/AccountHistoryPage.h"
#include "controls/MessageListView.h"
#include "controls/ProgressWindow.h"
#include "controls/SearchBox.h"
#include "single_entries/Counts.h"
#include "single_entries/Loader.h"
#include "single_entries/MessageLoads.h"
#include "single_entries/PageLook.h"
#include "store/Dates.h"

#include "ui_SingleEntriesPage.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

const QString kTalvoro = QStringLiteral("Talvoro");

} // namespace

SingleEntriesPage::SingleEntriesPage(Prompts& prompts, QWidget* parent)
    : QWidget(parent), prompts(prompts), ui(std::make_unique<Ui::SingleEntriesPage>()),
      work(
          this, [this](const QString& text) { Ask(this, text, kTalvoro, PromptButtons::Ok, PromptIcon::Warning); },
          [this](bool enable) { EnableControls(enable); }),
      search(*this, messages, work), gate(*this, this, messages, work, search.Pause()),
      deletion(*this, this, messages, work, gate), exporter(*this, this, messages, work, gate),
      loads(new MessageLoads(this)) {
    ui->setupUi(this);
    setFixedSize(size());
    FitCaptions(*ui);
    Wire();
}

SingleEntriesPage::~SingleEntriesPage() {
    // A running loader or job reports to this page: stop them and wait, so nothing reaches a page that is gone.
    StopWork();
}

MessageListView* SingleEntriesPage::List() const {
    return ui->messageList;
}

ProgressWindow* SingleEntriesPage::LoadProgress() const {
    return loads->Progress();
}

void SingleEntriesPage::Wire() {
    MessageListView* list = ui->messageList;
    list->SetCellSource([this](CellRequest& info) { FillCell(info); });
    connect(list, &MessageListView::listClicked, this, &SingleEntriesPage::ShowClickedMessage);
    // Queued, as the user's act is handled after the event that made it: a sort after the header's click, the
    // preview after the list has moved its selection, the pause after the box has taken the key.
    connect(list, &MessageListView::sortRequested, this, &SingleEntriesPage::SortByColumn, Qt::QueuedConnection);
    connect(list, &MessageListView::navigated, this, &SingleEntriesPage::RefreshPreview, Qt::QueuedConnection);
    connect(ui->searchBox, &SearchBox::typed, &search, &ListSearch::WaitForTypingPause, Qt::QueuedConnection);
    connect(ui->searchBox, &QLineEdit::textChanged, &search, &ListSearch::TextChanged);
    connect(ui->selectAllButton, &QPushButton::clicked, this, &SingleEntriesPage::ToggleSelectAll);
    connect(ui->deleteButton, &QPushButton::clicked, this, &SingleEntriesPage::DeleteSelected);
    connect(ui->exportSelectedButton, &QPushButton::clicked, this, &SingleEntriesPage::ExportSelected);
    connect(ui->exportAllButton, &QPushButton::clicked, this, &SingleEntriesPage::ExportAll);
    // Enter and Esc: keyPressEvent swallows them.
    // The list keeps its selection in the set, by message.
    list->SetSelectionStore(&messages);

    // The loader's count crosses from its thread.
    connect(loads, &MessageLoads::progressed, this, &SingleEntriesPage::ShowLoadProgress, Qt::QueuedConnection);
    connect(loads, &MessageLoads::loaded, this, [this](LoadResult& result) {
        // The window is closing: nothing more to show.
        if (work.Stopping())
            loading = false;
        else
            TakeLoadResult(std::move(result));
    });
    connect(loads, &MessageLoads::cancelled, this, &SingleEntriesPage::LoadCancelled);

    connect(&search, &ListSearch::rowsChanging, this, [this] {
        ui->selectAllButton->setText(QStringLiteral("Select All"));
        List()->SetAllSelected(false);
    });
    connect(&search, &ListSearch::found, this, &SingleEntriesPage::ShowSearchResult);
    connect(&search, &ListSearch::cleared, this, &SingleEntriesPage::ShowAllRows);
    // Nothing of a failed job is taken: the list, its order and its mark stay as they were.
    connect(&work, &PageWork::failed, this,
            [this] { List()->SetSortState(messages.SortColumn(), messages.SortDescending()); });
    connect(&deletion, &ChosenDeletion::removed, this, &SingleEntriesPage::ShowRemainingRows);
    // The shown messages stay; what the export holds now is what the next deletion or load starts from.
    connect(&deletion, &ChosenDeletion::exportCleaned, this,
            [this](const std::shared_ptr<const ChatExport>& before, const std::shared_ptr<const ChatExport>& after) {
                shown.ExportCleaned(before, after);
                if (accountPage != nullptr)
                    accountPage->ReplaceChatExport(before, after);
            });
}

void SingleEntriesPage::keyPressEvent(QKeyEvent* e) {
    // Enter and Esc do nothing on this page, and must not reach the main window.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool SingleEntriesPage::Initialize() {
    MessageListView* list = List();
    list->setShowGrid(true);
    AddMessageColumns(*list);
    list->SetRowCount(messages.RowCount());
    ShowCount(messages.RowCount());
    return true;
}

void SingleEntriesPage::ShowCount(int count) {
    ui->countText->setText(QString::number(count));
}

void SingleEntriesPage::ShowCount(int count, const QString& caption) {
    ShowCount(count);
    ui->countCaption->setText(caption);
}

PromptAnswer SingleEntriesPage::Ask(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                                    PromptIcon icon) {
    ListSearch::QuestionHold hold(search);
    return prompts.MessageBox(owner, text, caption, buttons, icon);
}

QString SingleEntriesPage::AskSavePath(const QString& filter, const QString& defaultExtension) {
    ListSearch::QuestionHold hold(search);
    return prompts.SaveFileName(this, filter, defaultExtension);
}

bool SingleEntriesPage::IsBusy() const {
    return loading || work.Running();
}

bool SingleEntriesPage::StopWork(int withinMs) {
    loads->Refuse();
    if (!work.Stop(withinMs))
        return false;
    loads->StopForGood();
    return true;
}

void SingleEntriesPage::EnableControls(bool enable) {
    // The list stays readable and scrollable; what would change the job's messages waits.
    if (!search.JobRunning())
        ui->searchBox->setEnabled(enable);
    ui->selectAllButton->setEnabled(enable);
    ui->deleteButton->setEnabled(enable);
    ui->exportSelectedButton->setEnabled(enable);
    ui->exportAllButton->setEnabled(enable);
    List()->horizontalHeader()->setEnabled(enable);
}

void SingleEntriesPage::EmptySearchBox() {
    // Setting an empty box empty again emits nothing; the page still wants the change handler's work.
    const bool wasEmpty = ui->searchBox->text().isEmpty();
    ui->searchBox->clear();
    if (wasEmpty)
        search.TextChanged();
}

// Loading.

void SingleEntriesPage::ShowAccount(AccountHistoryPage* page) {
    accountPage = page;
    // A load or a job is under way: the main window never hands over then; ignore it if it happens.
    if (page == nullptr || IsBusy())
        return;
    LoadSnapshot snapshot;
    switch (shown.Take(*page, snapshot)) {
    case ShownAccount::Choice::None:
    case ShownAccount::Choice::Unchanged:
        return;
    case ShownAccount::Choice::UnusableDates:
        // The list must not go on showing another choice's messages for deletion and export.
        DropShownAccount();
        Ask(this, QStringLiteral("The chosen dates cannot be used for loading the messages."), kTalvoro,
            PromptButtons::Ok, PromptIcon::Warning);
        return;
    case ShownAccount::Choice::Changed:
        break;
    }
    snapshot.previousRecords = messages.TakeRecords();
    EmptySearchBox();
    ui->countCaption->setText(QStringLiteral("Total Records:"));
    StartLoading(std::move(snapshot));
}

void SingleEntriesPage::DropShownAccount() {
    shown.Forget();
    messages.Clear();
    ui->previewBox->clear();
    // The empty box's change handler empties the list, its selection and sort mark, and shows the count 0.
    EmptySearchBox();
}

void SingleEntriesPage::StartLoading(LoadSnapshot snapshot) {
    loads->Replace();
    loading = true;
    messages.Clear();
    ui->previewBox->clear();
    List()->ResetSortState();
    if (!loads->Start(std::move(snapshot)))
        loading = false;
}

void SingleEntriesPage::ShowLoadProgress(int count) {
    // A count sent just before a load ended (or was stopped) comes after it: the count shown then stays.
    if (loading)
        ui->countText->setText(QString::number(count));
}

void SingleEntriesPage::LoadCancelled() {
    loading = false;
    // Cancelled while waiting for a held file: nothing of this account is shown, and the page can be left.
    if (!work.Stopping())
        DropShownAccount();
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
        Ask(this, text, kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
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

// The list's rows and selection.

const MessageData& SingleEntriesPage::RecordOfRow(int row) const {
    return messages.RecordOfRow(row);
}

void SingleEntriesPage::FillCell(CellRequest& info) {
    if (info.item < 0 || info.item >= messages.RowCount() || !info.wantText)
        return;
    info.text = messages.CellText(info.item, info.subItem);
    // The list's text buffer holds textMax - 1 characters and the terminating 0.
    if (info.textMax > 0 && info.text.size() > info.textMax - 1)
        info.text.truncate(info.textMax - 1);
}

void SingleEntriesPage::ShowRows() {
    // Setting the count resets the list (and its scroll position): only when the number of rows changed.
    if (List()->RowCount() != messages.RowCount())
        List()->SetRowCount(messages.RowCount());
    List()->SelectionMoved();
    List()->RepaintAll();
}

void SingleEntriesPage::ShowRemainingRows() {
    List()->SetRowCount(messages.RowCount());
    // A search result comes back in the order of the whole list.
    if (messages.Filtered())
        List()->ResetSortState();
    List()->SelectionMoved();
    List()->RepaintAll();
    ShowCount(messages.RowCount());
    // The previewed message was among those chosen: a deleted message is not shown any more.
    ui->previewBox->clear();
}

void SingleEntriesPage::SortByColumn(int column, bool descending) {
    // During a load or a job the messages are in use; a header click then sorts nothing.
    const auto keepMark = [this] { List()->SetSortState(messages.SortColumn(), messages.SortDescending()); };
    if (column < 0 || column > 4) {
        keepMark();
        return;
    }
    gate.RunNow(
        [this, column, descending, keepMark] {
            const int rows = messages.RowCount();
            if (rows <= backgroundRows) {
                messages.SortNow(column, descending);
                ShowRows();
                return;
            }
            auto job = std::make_shared<MessageSet::SortJob>(messages.PrepareSort(column, descending));
            work.Start(
                QStringLiteral("Sorting %1 messages…").arg(CountText(rows)),
                [job](JobContext& context) { MessageSet::Sort(*job, &context.StopFlag()); },
                [this, job, keepMark](bool stopped) {
                    // A cancelled sort keeps the old order, and its mark.
                    if (stopped || !messages.ApplySort(std::move(*job)))
                        keepMark();
                    else
                        ShowRows();
                },
                QStringLiteral("The sort could not be finished: %1. The list keeps its order."));
        },
        keepMark);
}

// Searching.

void SingleEntriesPage::WaitForTypingPause() {
    search.WaitForTypingPause();
}

QString SingleEntriesPage::TypedSearch() const {
    return ui->searchBox->text();
}

int SingleEntriesPage::RunSearch(const QString& text) {
    return messages.SearchNow(text);
}

void SingleEntriesPage::ShowSearchResult() {
    ShowSearchRows(QStringLiteral("Found Records:"));
}

void SingleEntriesPage::ShowAllRows() {
    ShowSearchRows(QStringLiteral("Total Records:"));
}

void SingleEntriesPage::ShowSearchRows(const QString& caption) {
    List()->SetRowCount(messages.RowCount());
    List()->SelectionMoved();
    List()->RepaintAll();
    ShowCount(messages.RowCount(), caption);
    List()->ResetSortState();
}

// The buttons and the preview.

void SingleEntriesPage::ToggleSelectAll() {
    // Typed text whose pause has not ended yet: the rows to select are those that match it.
    gate.Run(QStringLiteral("Nothing was selected."), [this] {
        if (ui->selectAllButton->text() == QLatin1String("Select All")) {
            ui->selectAllButton->setText(QStringLiteral("Deselect All"));
            List()->SetAllSelected(true);
        } else {
            ui->selectAllButton->setText(QStringLiteral("Select All"));
            List()->SetAllSelected(false);
        }
    });
}

void SingleEntriesPage::DeleteSelected() {
    gate.Run(QStringLiteral("Nothing was deleted."), [this] {
        deletion.Start(messages.ChooseSelected(), shown.DatabasePath(), shown.ExportShown(), busyTimeoutMs);
    });
}

void SingleEntriesPage::ExportSelected() {
    gate.Run(QStringLiteral("Nothing was exported."), [this] {
        MessageSet::Chosen chosen = messages.ChooseSelected();
        if (!chosen.positions.empty())
            exporter.Start(std::move(chosen));
    });
}

void SingleEntriesPage::ExportAll() {
    // While a search result is shown these are the found rows, in their shown order.
    gate.Run(QStringLiteral("Nothing was exported."), [this] { exporter.Start(messages.ChooseAllToRead()); });
}

void SingleEntriesPage::ShowClickedMessage(QPoint viewportPos) {
    const int row = List()->HitTest(viewportPos);
    if (row < 0 || row >= messages.RowCount())
        return;
    ui->selectAllButton->setText(QStringLiteral("Select All"));
    ui->previewBox->setPlainText(RecordOfRow(row).body);
}

void SingleEntriesPage::RefreshPreview() {
    const int row = List()->NextSelected(-1);
    if (row < 0 || row >= messages.RowCount())
        return;
    ui->previewBox->setPlainText(RecordOfRow(row).body);
}
