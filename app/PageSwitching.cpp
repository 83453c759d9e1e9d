// Which page the main window shows, chosen by the switcher.
#include "account_history/AccountHistoryPage.h"
#include "app/MainWindow.h"
#include "platform/EndProcess.h"
#include "platform/Prompts.h"
#include "single_entries/SingleEntriesPage.h"

#include <QListWidget>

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
        singleEntriesPage->ShowAccount(accountHistoryPage);
    }
}

void MainWindow::OnSwitcherSelectionChange() {
    for (int row = 0; row < pageSwitcher->count(); ++row) {
        if (pageSwitcher->item(row)->isSelected()) {
            ShowPage(row);
            return;
        }
    }
}

// Keeps exactly one page item selected when the user clicks beside the items.
void MainWindow::OnSwitcherClick() {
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
