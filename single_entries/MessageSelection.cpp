/*
 * Turns the rows the list speaks of into positions in the records, and back where the current row
 * is asked for. The selection bits and the current message are stored by position, and
 * selectedCount changes together with the bits so that no reader has to count them. The Choose
 * methods copy positions out in the order taken and stamp them with the generation, by which a
 * later removal tells whether those positions still hold.
 */
#include "single_entries/MessageSet.h"

#include <algorithm>

// The selection and the messages a button works on: the list reads and changes the selection here, by row, and it
// is kept by position, so it follows the messages to their rows.

void MessageSet::SelectRows(int first, int last, bool on) {
    // With five rows shown, -2 to 9 becomes 0 to 4; with none, last becomes -1 and the loop does
    // not run.
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    for (int row = first; row <= last; ++row) {
        const size_t position = size_t(PositionOfRow(row));
        // Rows already in the wanted state are passed over, or selectedCount would drift from the
        // bits.
        if (selected[position] != on) {
            selected[position] = on;
            selectedCount += on ? 1 : -1;
        }
    }
}

void MessageSet::SelectAll(bool on) {
    if (!on || !filtered) {
        selected.assign(selected.size(), on);
        selectedCount = on ? int(selected.size()) : 0;
        return;
    }
    // Only shown messages are ever selected, so the found ones are all there are now.
    for (const int position : found)
        selected[size_t(position)] = true;
    selectedCount = int(found.size());
}

bool MessageSet::IsRowSelected(int row) const {
    return row >= 0 && row < RowCount() && selected[size_t(PositionOfRow(row))];
}

int MessageSet::NextSelectedRow(int after) const {
    const int count = RowCount();
    // With nothing selected the scan is skipped; an after of -1 starts at row 0.
    for (int row = std::max(after + 1, 0); row < count && selectedCount > 0; ++row)
        if (selected[size_t(PositionOfRow(row))])
            return row;
    return -1;
}

void MessageSet::SetCurrentRow(int row) {
    currentPosition = row >= 0 && row < RowCount() ? PositionOfRow(row) : -1;
}

int MessageSet::CurrentRow() const {
    if (currentPosition < 0)
        return -1;
    // A linear search, so its cost grows with the rows shown. A current message hidden by a search
    // gives -1 but keeps its position, and has a row again once it is shown.
    const std::vector<int>& rows = filtered ? found : order;
    const auto it = std::find(rows.begin(), rows.end(), currentPosition);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

void MessageSet::AddChosen(Chosen& chosen, int position) const {
    chosen.positions.push_back(position);
    chosen.withoutId += (*records)[size_t(position)].hasId ? 0 : 1;
}

void MessageSet::ReadIds(const Records& records, Chosen& chosen) {
    chosen.ids.resize(chosen.positions.size());
    for (size_t k = 0; k < chosen.positions.size(); ++k)
        chosen.ids[k] = records[size_t(chosen.positions[k])].id;
}

MessageSet::Chosen MessageSet::ChooseRows(const std::vector<int>& rows) const {
    Chosen chosen;
    chosen.generation = generation;
    chosen.positions.reserve(rows.size());
    const int count = RowCount();
    for (const int row : rows)
        if (row >= 0 && row < count)
            AddChosen(chosen, PositionOfRow(row));
    ReadIds(*records, chosen);
    return chosen;
}

MessageSet::Chosen MessageSet::ChooseSelected() const {
    Chosen chosen;
    chosen.generation = generation;
    chosen.positions.reserve(size_t(selectedCount));
    for (const int position : filtered ? found : order)
        if (selected[size_t(position)])
            AddChosen(chosen, position);
    return chosen;
}

// withoutId stays 0 here whatever the messages hold, as the records are not looked at.
MessageSet::Chosen MessageSet::ChooseAllToRead() const {
    Chosen chosen;
    chosen.generation = generation;
    chosen.positions = filtered ? found : order;
    return chosen;
}
