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
    bool Initialize();

    // Makes page 0 (Account History) or 1 (Single Entries) the visible one; showing page 0 is refused while the
    // Single Entries page is busy.
    void ShowPage(int index);
    void OnSwitcherSelectionChange();
    void OnSwitcherClick();
    // Another program asked this instance to close. During the start-up question the question is closed and the
    // window ends without creating a page.
    void OnCloseRequest();
    bool CloseRequested() const { return closeRequested; }

    QListWidget* pageSwitcher = nullptr;
    // Created by Initialize; owned by the window.
    AccountHistoryPage* accountHistoryPage = nullptr;
    SingleEntriesPage* singleEntriesPage = nullptr;
    int currentPage = -1;
    bool firstShowDone = false;
    QIcon appIcon;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpSwitcher();
    void SetUpAccessibleNames();
    void WireHandlers();
    // Selects and focuses one switcher item, the others left unselected.
    void MarkSwitcherItem(int index);

    Prompts& prompts;
    std::unique_ptr<Ui::MainWindow> ui;
    bool askingAboutClient = false;
    bool closeRequested = false;
};
