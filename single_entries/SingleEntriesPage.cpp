#include "single_entries/SingleEntriesPage.h"

#include "controls/MessageListView.h"
#include "controls/ProgressWindow.h"
#include "controls/SearchBox.h"
#include "platform/AppMessage.h"
#include "platform/Prompts.h"
#include "single_entries/Loader.h"
#include "store/Dates.h"

#include "ui_SingleEntriesPage.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <algorithm>

SingleEntriesPage::SingleEntriesPage(Prompts& prompts, QWidget* parent)
    : QWidget(parent), prompts(prompts), ui(std::make_unique<Ui::SingleEntriesPage>()) {
    ui->setupUi(this);
    setFixedSize(size());
    FitCaptions();
    WireMessageMap();
}

void SingleEntriesPage::FitCaptions() {
    // The form's positions assume a narrow dialog font; with a wider one the two captions on the left would be
    // cut. They may start further left, and the count moves right of its longest caption.
    const auto fit = [](QLabel* label, const QString& longest, int rightLimit) {
        const int needed = label->fontMetrics().horizontalAdvance(longest) + 2;
        QRect area = label->geometry();
        if (needed <= area.width())
            return area.right();
        area.setWidth(needed);
        if (area.right() > rightLimit)
            area.moveLeft(std::max(4, rightLimit - needed + 1));
        label->setGeometry(area);
        return area.right();
    };
    fit(ui->searchLabel, ui->searchLabel->text(), ui->searchBox->x() - 4);
    const int captionRight = fit(ui->countCaption, QStringLiteral("Found Records:"), ui->countText->x() - 4);
    if (captionRight + 4 > ui->countText->x())
        ui->countText->move(captionRight + 4, ui->countText->y());
}

SingleEntriesPage::~SingleEntriesPage() {
    // A running loader or job reports to this page: stop them and wait, so nothing reaches a page that is gone.
    StopWork();
    delete progress;
    delete loadProgress;
    if (disposer.joinable())
        disposer.join();
}

MessageListView* SingleEntriesPage::List() const {
    return ui->messageList;
}

void SingleEntriesPage::WireMessageMap() {
    MessageListView* list = ui->messageList;
    list->SetCellSource([this](CellRequest& info) { FillCell(info); });                         // LVN_GETDISPINFO 1027
    connect(list, &MessageListView::listClicked, this, &SingleEntriesPage::OnListClick);        // NM_CLICK 1027
    connect(list, &MessageListView::listActivated, this, &SingleEntriesPage::OnListActivate);   // LVN_ITEMACTIVATE 1027
    connect(ui->searchBox, &QLineEdit::textChanged, this, &SingleEntriesPage::OnSearchChange);  // EN_CHANGE 1039
    connect(ui->selectAllButton, &QPushButton::clicked, this, &SingleEntriesPage::OnSelectAll); // BN_CLICKED 1042
    connect(ui->deleteButton, &QPushButton::clicked, this, &SingleEntriesPage::OnDeleteSelected); // BN_CLICKED 1043
    connect(ui->exportSelectedButton, &QPushButton::clicked, this, &SingleEntriesPage::OnExportSelected); // 1044
    connect(ui->exportAllButton, &QPushButton::clicked, this, &SingleEntriesPage::OnExportAll);           // 1045
    // IDOK, IDCANCEL: keyPressEvent swallows Enter and Esc.
    // The list keeps its selection in the set, by message.
    list->SetSelectionStore(&messages);
    list->SetMessageTarget(this);
    ui->searchBox->SetMessageTarget(this);
    auto handler = [this](long (SingleEntriesPage::*method)(quintptr, qintptr)) {
        return [this, method](quintptr wParam, qintptr lParam) { return (this->*method)(wParam, lParam); };
    };
    appMessages[WM_APP + 2] = handler(&SingleEntriesPage::OnLoadProgress); // loader thread
    appMessages[WM_APP + 3] = handler(&SingleEntriesPage::OnSortColumn);   // list 1027
    appMessages[WM_APP + 5] = handler(&SingleEntriesPage::OnSearchKeyUp);  // search box 1039
    appMessages[WM_APP + 12] = handler(&SingleEntriesPage::OnLoadDone);    // loader thread, list 1027
    // WM_TIMER: timerEvent -> OnSearchTimer. WM_DESTROY: the destructor.
}

bool SingleEntriesPage::event(QEvent* e) {
    // Pairs with the release in PostFromLoader, so the loader's writes to the event are seen as ordered.
    loaderPosts.load(std::memory_order_acquire);
    if (const AppMessageEvent* message = AsAppMessage(e)) {
        const auto handler = appMessages.find(message->msg);
        if (handler != appMessages.end()) {
            handler->second(message->wParam, message->lParam);
            return true;
        }
    }
    return QWidget::event(e);
}

void SingleEntriesPage::timerEvent(QTimerEvent* e) {
    if (e->timerId() == searchTimerId && searchTimerId != 0) {
        OnSearchTimer(e->timerId());
        return;
    }
    QWidget::timerEvent(e);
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

namespace {

class PromptHold {
public:
    explicit PromptHold(int& count) : count(count) { ++count; }
    ~PromptHold() { --count; }
    PromptHold(const PromptHold&) = delete;
    PromptHold& operator=(const PromptHold&) = delete;

private:
    int& count;
};

int DateColumnWidth(const QFontMetrics& metrics) {
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime sample(QDate(2000, month, 28), QTime(20, 58, 58));
        widest = std::max(widest, metrics.horizontalAdvance(FormatMessageDate(qint32(sample.toSecsSinceEpoch()))));
    }
    return widest + 2 * metrics.averageCharWidth() + 4; // the cell's margins
}

} // namespace

bool SingleEntriesPage::Initialize() {
    MessageListView* list = List();
    list->setShowGrid(true);
    // Display Name and To Contact are wider than first drawn, so that their captions and the sort mark fit in the
    // desktop's default font at the large-text size.
    // The Date column takes the widest date of a year in the list's font, so no time of day is cut; the message
    // column gives up what it takes.
    const int dateWidth = std::max(129, DateColumnWidth(list->fontMetrics()));
    list->InsertColumn(0, QStringLiteral("Chat Message"), 364 - (dateWidth - 129));
    list->InsertColumn(1, QStringLiteral("User Name"), 100);
    list->InsertColumn(2, QStringLiteral("Display Name"), 124);
    list->InsertColumn(3, QStringLiteral("To Contact(owner only)"), 184);
    list->InsertColumn(4, QStringLiteral("Date"), dateWidth);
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
    PromptHold hold(promptsOpen);
    return prompts.MessageBox(owner, text, caption, buttons, icon);
}

QString SingleEntriesPage::AskSavePath(const QString& filter, const QString& defaultExtension) {
    PromptHold hold(promptsOpen);
    return prompts.SaveFileName(this, filter, defaultExtension);
}

void SingleEntriesPage::EmptySearchBox() {
    // Setting an empty box empty again emits nothing; the page still wants the change handler's work.
    const bool wasEmpty = ui->searchBox->text().isEmpty();
    ui->searchBox->clear();
    if (wasEmpty)
        OnSearchChange();
}
