#include "single_entries/CDlgSingle.h"

#include "controls/CListCtrlMessages.h"
#include "single_entries/Sorting.h"
#include "store/Dates.h"

const MessageData& CDlgSingle::RecordOfRow(int row) const {
    return records[size_t(PositionOfRow(row))];
}

int CDlgSingle::PositionOfRow(int row) const {
    return filtered ? viewIndex[size_t(row)] : row;
}

CDlgSingle::ChosenMessages CDlgSingle::ChooseRows(const std::vector<int>& rows) const {
    ChosenMessages chosen;
    chosen.generation = recordsGeneration;
    chosen.positions.reserve(rows.size());
    chosen.ids.reserve(rows.size());
    for (const int row : rows) {
        const int position = PositionOfRow(row);
        chosen.positions.push_back(position);
        chosen.ids.push_back(records[size_t(position)].id);
    }
    return chosen;
}

QString CDlgSingle::CellText(const MessageData& record, int column) const {
    const auto contact = [this](qint32 position) -> const ContactData* {
        const auto found = contactsByIndex.find(position);
        return found == contactsByIndex.end() ? nullptr : &found->second;
    };
    switch (column) {
    case 0:
        return record.body;
    case 1:
        if (const ContactData* author = contact(record.authorContact))
            return author->name;
        return {};
    case 2:
        if (const ContactData* author = contact(record.authorContact))
            return author->displayName;
        return {};
    case 3:
        if (const ContactData* partner = contact(record.partnerContact))
            return partner->displayName;
        return {};
    case 4:
        return FormatMessageDate(record.timestamp);
    default:
        return {};
    }
}

void CDlgSingle::OnGetDispInfo(LvDispInfo& info) {
    if (info.item < 0 || info.item >= int(records.size()) || !info.wantText)
        return;
    info.text = CellText(RecordOfRow(info.item), info.subItem);
    // The list's text buffer holds textMax - 1 characters and the terminating 0.
    if (info.textMax > 0 && info.text.size() > info.textMax - 1)
        info.text.truncate(info.textMax - 1);
}

long CDlgSingle::OnSortColumn(quintptr column, qintptr direction) {
    // During a load the loader owns the records; a header click then sorts nothing.
    if (loading || column > 4)
        return 0;
    const bool descending = direction == 0;
    if (filtered) {
        SortView(viewIndex, List()->GetItemCount(), records, contactsByIndex, int(column), descending);
    } else {
        SortRecords(records, contactsByIndex, int(column), descending);
        ++recordsGeneration; // positions in records taken before now name other messages
    }
    List()->InvalidateAll();
    return 0;
}
