#pragma once

#include <QDialog>
#include <QIcon>
#include <memory>

class AccountHistoryPage;
class SingleEntriesPage;
class Prompts;
class QListWidget;

namespace Ui {
class MainWindow;
}

// The main window: a two-item page switcher above a page area holding the Account History and Single Entries
// pages.
class MainWindow : public QDialog {
    Q_OBJECT
public:
    explicit MainWindow(Prompts& prompts, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Sets up the switcher, asks about a running chat client and creates the pages. False when the user chose to
    // quit: the window is closed and no page exists.
    bool CreatePages();

    // Makes page 0 (Account History) or 1 (Single Entries) the visible one; showing page 0 is refused while the
    // Single Entries page is busy, and page 1 while the Account History page is.
    void ShowPage(int index);
    // The page shown, -1 before the first.
    int CurrentPage() const { return currentPage; }
    // Null until CreatePages made them; owned by the window.
    AccountHistoryPage* AccountHistory() const { return accountHistoryPage; }
    SingleEntriesPage* SingleEntries() const { return singleEntriesPage; }

    bool CloseRequested() const { return closeRequested; }

public slots:
    // Another program asked this instance to close. During the start-up question the question is closed and the
    // window ends without creating a page.
    void CloseOnRequest();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Shows the page whose switcher item the user selected.
    void ShowSelectedPage();
    // A click beside the items unselects them all: the current item is selected again.
    void KeepOnePageMarked();

private:
    void SetUpSwitcher();
    void SetUpAccessibleNames();
    void ConnectControls();
    // Selects and focuses one switcher item, the others left unselected.
    void MarkSwitcherItem(int index);

    Prompts& prompts;
    std::unique_ptr<Ui::MainWindow> ui;
    QListWidget* pageSwitcher = nullptr;
    AccountHistoryPage* accountHistoryPage = nullptr;
    SingleEntriesPage* singleEntriesPage = nullptr;
    QIcon appIcon;
    int currentPage = -1;
    bool firstShowDone = false;
    bool askingAboutClient = false;
    bool closeRequested = false;
};
