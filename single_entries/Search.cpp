#include "single_entries/CDlgSingle.h"

#include "controls/CListCtrlMessages.h"
#include "controls/CMyEdit.h"
#include "platform/WaitCursor.h"
#include "single_entries/SearchClock.h"
#include "single_entries/TextSearch.h"

#include "ui_DlgSingle.h"

#include <QPushButton>

void CDlgSingle::OnSearchChange() {
    if (loading)
        return;
    ui->selectAllButton->setText(QStringLiteral("Select All"));
    List()->SetAllSelected(false);
    const QString text = ui->searchBox->text();
    if (text.isEmpty()) {
        filtered = 0;
        List()->SetItemCount(int(records.size()));
        List()->InvalidateAll();
        ShowCount(int(records.size()), QStringLiteral("Total Records:"));
        List()->ResetSortState();
        return;
    }
    // Large sets wait for a pause in typing (OnSearchKeyUp, OnSearchTimer).
    if (records.size() > size_t(kInstantSearchLimit))
        return;
    const int found = RunSearch(text);
    List()->SetItemCount(found);
    List()->InvalidateAll();
    ShowCount(found, QStringLiteral("Found Records:"));
    List()->ResetSortState();
}

long CDlgSingle::OnSearchKeyUp(quintptr, qintptr) {
    if (loading || records.size() <= size_t(kInstantSearchLimit))
        return 0;
    if (ui->searchBox->text().isEmpty())
        return 0;
    searchStartMs = NowMs();
    if (searchTimerId != 0)
        killTimer(searchTimerId);
    searchTimerId = startTimer(kSearchTimerPeriodMs);
    return 0;
}

void CDlgSingle::OnSearchTimer(int) {
    // A box or dialog is open over rows the user chose: the search runs once it is closed.
    if (promptsOpen > 0 || ElapsedMs(searchStartMs) < kSearchPauseMs)
        return;
    if (searchTimerId != 0)
        killTimer(searchTimerId);
    searchTimerId = 0;
    if (loading)
        return;
    const QString text = ui->searchBox->text();
    if (text.isEmpty())
        return;
    WaitCursor wait;
    const int found = RunSearch(text);
    List()->SetItemCount(found);
    List()->InvalidateAll();
    ShowCount(found, QStringLiteral("Found Records:"));
    List()->ResetSortState();
}

int CDlgSingle::RunSearch(const QString& text) {
    filtered = 1;
    // SearchBodies lower-cases the text itself.
    return SearchBodies(records, text, viewIndex);
}
