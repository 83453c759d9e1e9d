#include "single_entries/CDlgSingle.h"

#include "controls/CListCtrlMessages.h"
#include "controls/CMyEdit.h"
#include "controls/ProgressWindow.h"
#include "platform/AppMessage.h"
#include "platform/Prompts.h"
#include "single_entries/Loader.h"
#include "store/Dates.h"

#include "ui_DlgSingle.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <algorithm>

CDlgSingle::CDlgSingle(Prompts& prompts, QWidget* parent)
    : QWidget(parent), prompts(prompts), ui(std::make_unique<Ui::DlgSingle>()) {
    ui->setupUi(this);
    setFixedSize(size());
    FitCaptions();
    WireMessageMap();
}

void CDlgSingle::FitCaptions() {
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

CDlgSingle::~CDlgSingle() {
    // A running loader or job reports to this page: stop them and wait, so nothing reaches a page that is gone.
    StopWork();
    delete progress;
    delete loadProgress;
    if (disposer.joinable())
        disposer.join();
}

CListCtrlMessages* CDlgSingle::List() const {
    return ui->messageList;
}

void CDlgSingle::WireMessageMap() {
    CListCtrlMessages* list = ui->messageList;
    list->SetDispInfoHandler([this](LvDispInfo& info) { OnGetDispInfo(info); });           // LVN_GETDISPINFO 1027
    connect(list, &CListCtrlMessages::listClicked, this, &CDlgSingle::OnListClick);        // NM_CLICK 1027
    connect(list, &CListCtrlMessages::listActivated, this, &CDlgSingle::OnListActivate);   // LVN_ITEMACTIVATE 1027
    connect(ui->searchBox, &QLineEdit::textChanged, this, &CDlgSingle::OnSearchChange);    // EN_CHANGE 1039
    connect(ui->selectAllButton, &QPushButton::clicked, this, &CDlgSingle::OnSelectAll);   // BN_CLICKED 1042
    connect(ui->deleteButton, &QPushButton::clicked, this, &CDlgSingle::OnDeleteSelected); // BN_CLICKED 1043
    connect(ui->exportSelectedButton, &QPushButton::clicked, this, &CDlgSingle::OnExportSelected); // 1044
    connect(ui->exportAllButton, &QPushButton::clicked, this, &CDlgSingle::OnExportAll);           // 1045
    // IDOK, IDCANCEL: keyPressEvent swallows Enter and Esc.
    // The user's selection is kept by message in the set.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CDlgSingle::OnListSelectionChanged);
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, &CDlgSingle::OnListCurrentChanged);
    list->SetMessageTarget(this);
    ui->searchBox->SetMessageTarget(this);
    auto handler = [this](long (CDlgSingle::*method)(quintptr, qintptr)) {
        return [this, method](quintptr wParam, qintptr lParam) { return (this->*method)(wParam, lParam); };
    };
    appMessages[WM_APP + 2] = handler(&CDlgSingle::OnLoadProgress); // loader thread
    appMessages[WM_APP + 3] = handler(&CDlgSingle::OnSortColumn);   // list 1027
    appMessages[WM_APP + 5] = handler(&CDlgSingle::OnSearchKeyUp);  // search box 1039
    appMessages[WM_APP + 12] = handler(&CDlgSingle::OnLoadDone);    // loader thread, list 1027
    // WM_TIMER: timerEvent -> OnSearchTimer. WM_DESTROY: the destructor.
}

bool CDlgSingle::event(QEvent* e) {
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

void CDlgSingle::timerEvent(QTimerEvent* e) {
    if (e->timerId() == searchTimerId && searchTimerId != 0) {
        OnSearchTimer(e->timerId());
        return;
    }
    QWidget::timerEvent(e);
}

void CDlgSingle::keyPressEvent(QKeyEvent* e) {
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

bool CDlgSingle::OnInitDialog() {
    CListCtrlMessages* list = List();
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
    list->SetItemCount(messages.RowCount());
    ShowCount(messages.RowCount());
    return true;
}

void CDlgSingle::ShowCount(int count) {
    ui->countText->setText(QString::number(count));
}

void CDlgSingle::ShowCount(int count, const QString& caption) {
    ShowCount(count);
    ui->countCaption->setText(caption);
}

PromptAnswer CDlgSingle::Ask(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                             PromptIcon icon) {
    PromptHold hold(promptsOpen);
    return prompts.MessageBox(owner, text, caption, buttons, icon);
}

QString CDlgSingle::AskSavePath(const QString& filter, const QString& defaultExtension) {
    PromptHold hold(promptsOpen);
    return prompts.SaveFileName(this, filter, defaultExtension);
}

void CDlgSingle::EmptySearchBox() {
    // Setting an empty box empty again emits nothing; the page still wants the change handler's work.
    const bool wasEmpty = ui->searchBox->text().isEmpty();
    ui->searchBox->clear();
    if (wasEmpty)
        OnSearchChange();
}
