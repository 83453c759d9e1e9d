#include "single_entries/SingleEntriesPage.h"

#include "controls/MessageListView.h"

#include <memory>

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

long SingleEntriesPage::OnSortColumn(quintptr column, qintptr direction) {
    // During a load or a job the messages are in use; a header click then sorts nothing.
    if (IsBusy() || column > 4) {
        List()->SetSortState(messages.SortColumn(), messages.SortDescending());
        return 0;
    }
    const bool descending = direction == 0;
    const int rows = messages.RowCount();
    if (rows <= backgroundRows) {
        messages.SortNow(int(column), descending);
        ShowRows();
        return 0;
    }
    auto job = std::make_shared<MessageSet::SortJob>(messages.PrepareSort(int(column), descending));
    StartJob(
        QStringLiteral("Sorting %1 messages…").arg(Count(rows)),
        [job](JobContext& context) { MessageSet::Sort(*job, &context.StopFlag()); },
        [this, job](bool stopped) {
            // A cancelled sort keeps the old order, and its mark.
            if (stopped || !messages.ApplySort(std::move(*job))) {
                List()->SetSortState(messages.SortColumn(), messages.SortDescending());
                return;
            }
            ShowRows();
        },
        QStringLiteral("The sort could not be finished: %1. The list keeps its order."));
    return 0;
}
