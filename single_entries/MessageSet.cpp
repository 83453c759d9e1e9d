/*
 * Keeps the loaded records apart from the rows that show them: order and found hold positions, and
 * filtered decides which of the two the rows are read through. Sorting and searching go through a
 * job in three steps: Prepare shares the records and copies the rows, a static step works on the
 * job alone, and Apply takes the result only if the generation is still the one the job was made
 * at. Changes to the records or rows end with Advance, which makes older jobs and choices stale.
 */
#include "single_entries/MessageSet.h"

#include "single_entries/Loader.h"
#include "single_entries/search_sort/Sorting.h"
#include "single_entries/search_sort/TextSearch.h"
#include "store/Dates.h"

#include <algorithm>
#include <numeric>

// Both pointers start on empty objects, not null, because Count and Contact dereference them
// unchecked.
MessageSet::MessageSet() : records(std::make_shared<Records>()), contacts(std::make_shared<ContactCache>()) {}

// The records go in before ResetRows, which sizes the rows by them. New objects are made instead
// of filling the old ones, so a job still holding the old pointers reads on undisturbed.
void MessageSet::Replace(LoadResult&& result) {
    records = std::make_shared<Records>(std::move(result.records));
    contacts = std::make_shared<ContactCache>(std::move(result.contactsByIndex));
    contactIndexByName = std::move(result.contactIndexByName);
    ResetRows(&result.viewIndex);
    Advance();
}

void MessageSet::Clear() {
    records = std::make_shared<Records>();
    contacts = std::make_shared<ContactCache>();
    contactIndexByName.clear();
    ResetRows();
    Advance();
}

MessageSet::RecordsPtr MessageSet::TakeRecords() {
    // The move leaves records null, which Count would dereference; Clear puts an empty vector in
    // its place at once.
    RecordsPtr taken = std::move(records);
    Clear();
    return taken;
}

// Leaves the generation alone; Replace and Clear advance it afterwards.
void MessageSet::ResetRows(std::vector<int>* loadOrder) {
    const size_t count = records->size();
    // A load hands over the first order made on its thread; checked, as every row depends on it.
    bool given = loadOrder != nullptr && loadOrder->size() == count;
    // Stops at the first mismatch: 0, 2, 1 fails at index 1 and the order is numbered afresh.
    for (size_t i = 0; given && i < count; ++i)
        given = (*loadOrder)[i] == int(i);
    if (given) {
        order = std::move(*loadOrder);
    } else {
        // Fresh vectors rather than resized ones: a smaller set gives the memory of a larger one back.
        std::vector<int>(count).swap(order);
        std::iota(order.begin(), order.end(), 0);
    }
    if (loadOrder != nullptr)
        std::vector<int>().swap(*loadOrder);
    std::vector<int>().swap(found);
    filtered = false;
    searchText.clear();
    sortColumn = -1;
    sortDescending = false;
    std::vector<bool>(count, false).swap(selected);
    selectedCount = 0;
    currentPosition = -1;
}

int MessageSet::Count() const {
    return int(records->size());
}

int MessageSet::RowCount() const {
    return int(filtered ? found.size() : order.size());
}

const MessageData& MessageSet::RecordOfRow(int row) const {
    return (*records)[size_t(PositionOfRow(row))];
}

// The vectors are indexed unchecked, so row must lie between 0 and RowCount() - 1.
int MessageSet::PositionOfRow(int row) const {
    return filtered ? found[size_t(row)] : order[size_t(row)];
}

const MessageData& MessageSet::Record(int position) const {
    return (*records)[size_t(position)];
}

// The pointer leads into the shared cache, so it must not be kept across a Replace or Clear, which
// puts another cache there.
const ContactData* MessageSet::Contact(qint32 index) const {
    if (index == -1)
        return nullptr;
    const auto it = contacts->find(index);
    return it == contacts->end() ? nullptr : &it->second;
}

QString MessageSet::CellText(int row, int column) const {
    const MessageData& record = RecordOfRow(row);
    switch (column) {
    case 0:
        return record.body;
    case 1:
        if (const ContactData* author = Contact(record.authorContact))
            return author->name;
        return {};
    case 2:
        if (const ContactData* author = Contact(record.authorContact))
            return author->displayName;
        return {};
    case 3:
        if (const ContactData* partner = Contact(record.partnerContact))
            return partner->displayName;
        return {};
    case 4:
        return FormatMessageDate(record.timestamp);
    default:
        return {};
    }
}

// ---- Sorting ----------------------------------------------------------------------------------------------------

MessageSet::SortJob MessageSet::PrepareSort(int column, bool descending) const {
    SortJob job;
    job.records = records;
    job.contacts = contacts;
    // Copied, because Sort reorders the rows in place while the list goes on reading its own.
    job.rows = filtered ? found : order;
    job.column = column;
    job.descending = descending;
    job.filtered = filtered;
    job.generation = generation;
    job.locale = SortLocale(); // the system locale is read here, on the interface thread
    return job;
}

void MessageSet::Sort(SortJob& job, const std::atomic<bool>* stop) {
    job.done = false;
    if (!job.records || !job.contacts)
        return;
    job.done = SortView(job.rows, int(job.rows.size()), *job.records, *job.contacts, job.column, job.descending,
                        job.locale, stop);
}

// Sorting the whole list rewrites order, which later searches then follow; sorting a result
// rewrites found alone and is lost with the next search.
bool MessageSet::ApplySort(SortJob&& job) {
    if (!job.done || job.generation != generation || job.filtered != filtered || job.column < 0 || job.column > 4 ||
        job.rows.size() != size_t(RowCount()))
        return false;
    // The selection is by position, so it follows the messages to their new rows by itself.
    (filtered ? found : order) = std::move(job.rows);
    sortColumn = job.column;
    sortDescending = job.descending;
    Advance();
    return true;
}

void MessageSet::SortNow(int column, bool descending) {
    SortJob job = PrepareSort(column, descending);
    Sort(job);
    ApplySort(std::move(job));
}

// ---- Searching --------------------------------------------------------------------------------------------------

MessageSet::SearchJob MessageSet::PrepareSearch(const QString& text) const {
    SearchJob job;
    job.records = records;
    if (!text.isEmpty())
        job.order = order;
    job.text = text;
    job.generation = generation;
    return job;
}

void MessageSet::Search(SearchJob& job, const std::atomic<bool>* stop) {
    job.found.clear();
    job.done = false;
    // An empty text is finished without reading the records; ApplySearch then turns the filter
    // off.
    if (job.text.isEmpty()) {
        job.done = true;
        return;
    }
    if (!job.records)
        return;
    job.done = SearchPositions(*job.records, job.order, job.text, job.found, stop);
}

bool MessageSet::ApplySearch(SearchJob&& job) {
    // A search prepared at generation 7 is refused once a sort has moved the set to 8, since its
    // finds follow the old order.
    if (!job.done || job.generation != generation)
        return false;
    sortColumn = -1;
    sortDescending = false;
    if (job.text.isEmpty()) {
        // Every message is shown again, so every selected one stays selected.
        filtered = false;
        std::vector<int>().swap(found);
        searchText.clear();
    } else {
        found = std::move(job.found);
        filtered = true;
        searchText = job.text;
        if (selectedCount > 0) {
            // Selected messages outside the result leave the selection.
            std::vector<bool> kept(selected.size(), false);
            // With positions 2, 5 and 9 selected and 5, 7 and 9 found, 5 and 9 are kept and the
            // count is 2. Position 2 does not return to the selection when the search is cleared.
            selectedCount = 0;
            for (const int position : found) {
                if (selected[size_t(position)]) {
                    kept[size_t(position)] = true;
                    ++selectedCount;
                }
            }
            selected.swap(kept);
        }
    }
    Advance();
    return true;
}

int MessageSet::SearchNow(const QString& text) {
    SearchJob job = PrepareSearch(text);
    Search(job);
    ApplySearch(std::move(job));
    return RowCount();
}
