// Which page the main window shows, chosen by the switcher.
#include "account_history/CDlgMain.h"
#include "app/CQuenmarDlg.h"
#include "single_entries/CDlgSingle.h"

#include <QListWidget>

void CQuenmarDlg::ShowPage(int index) {
    if (index == currentPage)
        return;
    currentPage = index;
    if (!accountHistoryPage || !singleEntriesPage)
        return;

    if (index == 0) {
        // The Single Entries page's records must not change under a running load or deletion.
        if (singleEntriesPage->loading) {
            currentPage = 1;
            MarkSwitcherItem(1);
            return;
        }
        singleEntriesPage->hide();
        accountHistoryPage->show();
    } else if (index == 1) {
        accountHistoryPage->hide();
        singleEntriesPage->show();
        singleEntriesPage->ShowAccount(accountHistoryPage);
    }
}

void CQuenmarDlg::OnSwitcherSelectionChange() {
    for (int row = 0; row < pageSwitcher->count(); ++row) {
        if (pageSwitcher->item(row)->isSelected()) {
            ShowPage(row);
            return;
        }
    }
}

// Keeps exactly one page item selected when the user clicks beside the items.
void CQuenmarDlg::OnSwitcherClick() {
    if (!pageSwitcher->selectedItems().isEmpty())
        return;
    const int mark = pageSwitcher->currentRow();
    if (mark < 0)
        return;
    MarkSwitcherItem(mark);
}

void CQuenmarDlg::MarkSwitcherItem(int index) {
    pageSwitcher->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    pageSwitcher->viewport()->update();
}
