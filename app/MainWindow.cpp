#include "app/MainWindow.h"

#include "account_history/AccountHistoryPage.h"
#include "app/ChatClientCheck.h"
#include "platform/EndProcess.h"
#include "platform/Prompts.h"
#include "platform/WaitCursor.h"
#include "single_entries/SingleEntriesPage.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace {

constexpr int kSwitcherImageSize = 48;

} // namespace

MainWindow::MainWindow(Prompts& prompts, QWidget* parent)
    : QDialog(parent), prompts(prompts), ui(std::make_unique<Ui::MainWindow>()) {
    // The icons live in a static library; this keeps them linked in.
    Q_INIT_RESOURCE(talvoro);
    appIcon = QIcon(QStringLiteral(":/icons/128.svg"));
    ui->setupUi(this);
    // The forms are laid out for an 8-point sans serif of these metrics; the pages take the window's font. DejaVu
    // Sans closes the list: where none of the others is installed (Wine without Windows' fonts) the font database
    // would otherwise pick its first family, which may be a math font whose line height pushes text out of a field.
    QFont formFont = font();
    formFont.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                          QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica"),
                          QStringLiteral("DejaVu Sans")});
    setFont(formFont);
    pageSwitcher = ui->pageSwitcher;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetUpAccessibleNames();
    ConnectControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::ConnectControls() {
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(pageSwitcher, &QListWidget::itemSelectionChanged, this, &MainWindow::ShowSelectedPage);
    // Clicks beside the items arrive as mouse events of the viewport.
    pageSwitcher->viewport()->installEventFilter(this);
}

void MainWindow::SetUpAccessibleNames() {
    pageSwitcher->setAccessibleName(QStringLiteral("Choices"));
    ui->closeButton->setAccessibleName(ui->closeButton->text());
    ui->pageAreaBox->setAccessibleName(QStringLiteral("Page"));
}

bool MainWindow::CreatePages() {
    setWindowIcon(appIcon);
    SetUpSwitcher();

    if (IsChatClientRunning()) {
        // A close request may arrive while the question is open; it wins over any answer.
        askingAboutClient = true;
        const PromptAnswer answer = prompts.MessageBox(
            this, QStringLiteral("Skype running detected, operations will be read-only ! Continue ?"),
            QStringLiteral("Note"), PromptButtons::YesNo, PromptIcon::Information);
        askingAboutClient = false;
        if (answer != PromptAnswer::Yes || closeRequested) {
            reject();
            return false;
        }
    }

    {
        WaitCursor wait;
        accountHistoryPage = new AccountHistoryPage(prompts, this);
        accountHistoryPage->hide();
        accountHistoryPage->DiscoverAccounts();
        singleEntriesPage = new SingleEntriesPage(prompts, this);
        singleEntriesPage->hide();
        singleEntriesPage->Initialize();

        // Both pages fill the area the hidden frame marks.
        const QRect pageArea = ui->pageArea->geometry();
        accountHistoryPage->setGeometry(pageArea);
        singleEntriesPage->setGeometry(pageArea);

        // The selection change shows the Account History page.
        MarkSwitcherItem(0);
        setWindowTitle(QStringLiteral("Talvoro 1.3"));
    }
    return true;
}

void MainWindow::SetUpSwitcher() {
    pageSwitcher->setViewMode(QListView::IconMode);
    pageSwitcher->setSelectionMode(QAbstractItemView::SingleSelection);
    pageSwitcher->setMovement(QListView::Static);
    pageSwitcher->setFlow(QListView::LeftToRight);
    pageSwitcher->setWrapping(false);
    pageSwitcher->setResizeMode(QListView::Adjust);
    pageSwitcher->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageSwitcher->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageSwitcher->setIconSize(QSize(kSwitcherImageSize, kSwitcherImageSize));

    // Icons sit one sixth of the width apart; one row, so the cell is as high as the list.
    const QRect client = pageSwitcher->contentsRect();
    pageSwitcher->setGridSize(QSize(client.width() / 6, std::max(client.height(), kSwitcherImageSize)));
    pageSwitcher->setSpacing(0);

    // White text on grey; the selected item keeps the system's highlight.
    QPalette palette = pageSwitcher->palette();
    const QColor grey(128, 128, 128);
    palette.setColor(QPalette::Base, grey);
    palette.setColor(QPalette::Window, grey);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    pageSwitcher->setPalette(palette);

    pageSwitcher->clear();
    const struct {
        const char* text;
        const char* icon;
    } items[] = {{"Account History", ":/icons/156.svg"}, {"Single Entries", ":/icons/155.svg"}};
    for (const auto& item : items) {
        auto* entry = new QListWidgetItem(QIcon(QString::fromLatin1(item.icon)), QString::fromLatin1(item.text));
        entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        pageSwitcher->addItem(entry);
    }
}

void MainWindow::CloseOnRequest() {
    closeRequested = true;
    if (askingAboutClient) {
        // The window is not shown yet, so closing it would do nothing: the question is closed instead (as its
        // title bar would, answering No) and CreatePages ends the window.
        if (QWidget* box = QApplication::activeModalWidget(); box && box != this)
            box->close();
        return;
    }
    close();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter does nothing: the window has no default button.
        event->accept();
        return;
    case Qt::Key_Escape: {
        // Esc ends the program from the window's own controls, never from inside a page.
        QWidget* focus = focusWidget();
        const bool inPage = focus && ((accountHistoryPage && accountHistoryPage->isAncestorOf(focus)) ||
                                      (singleEntriesPage && singleEntriesPage->isAncestorOf(focus)));
        event->accept();
        if (!inPage)
            reject();
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!firstShowDone) {
        firstShowDone = true;
        update();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageSwitcher->viewport() &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
            QMetaObject::invokeMethod(this, &MainWindow::KeepOnePageMarked, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void MainWindow::ShowPage(int index) {
    if (index == currentPage)
        return;
    currentPage = index;
    if (!accountHistoryPage || !singleEntriesPage)
        return;

    if (index == 0) {
        // The Single Entries page's messages must not change under a running load or job.
        if (singleEntriesPage->IsBusy()) {
            currentPage = 1;
            MarkSwitcherItem(1);
            return;
        }
        singleEntriesPage->hide();
        accountHistoryPage->show();
    } else if (index == 1) {
        // Nor may the account choice change under a running deletion on the Account History page.
        if (accountHistoryPage->IsBusy()) {
            currentPage = 0;
            MarkSwitcherItem(0);
            return;
        }
        accountHistoryPage->hide();
        singleEntriesPage->show();
        // Loads the chosen account, again only when the choice or its history changed.
        singleEntriesPage->ShowAccount(accountHistoryPage);
    }
}

void MainWindow::ShowSelectedPage() {
    for (int row = 0; row < pageSwitcher->count(); ++row) {
        if (pageSwitcher->item(row)->isSelected()) {
            ShowPage(row);
            return;
        }
    }
}

void MainWindow::KeepOnePageMarked() {
    if (!pageSwitcher->selectedItems().isEmpty())
        return;
    const int mark = pageSwitcher->currentRow();
    if (mark < 0)
        return;
    MarkSwitcherItem(mark);
}

void MainWindow::MarkSwitcherItem(int index) {
    pageSwitcher->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    pageSwitcher->viewport()->update();
}

void MainWindow::done(int result) {
    // Closing ends the pages' work first: a deletion under way is stopped, and no job reports to a page that is gone.
    // A rollback of a large deletion can take longer than a user waits for a closed window: the program then ends
    // without it, and the file's journal lets the next program that opens it finish the rollback.
    constexpr int kStopWithinMs = 600;
    bool stopped = true;
    if (singleEntriesPage)
        stopped = singleEntriesPage->StopWork(kStopWithinMs) && stopped;
    if (accountHistoryPage)
        stopped = accountHistoryPage->StopWork(kStopWithinMs) && stopped;
    // A question still open is answered Cancel (or No): the pages refuse any job from now on, so an answer can no
    // longer start a deletion no one sees.
    prompts.CloseOpen();
    QDialog::done(result);
    if (!stopped)
        EndProcessNow(0);
}
