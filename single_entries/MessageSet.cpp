#include "single_entries/MessageSet.h"

#include "single_entries/Loader.h"
#include "single_entries/search_sort/Sorting.h"
#include "single_entries/search_sort/TextSearch.h"
#include "store/Dates.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Bits of a selection byte. Besides the selected state it carries two marks that live only within one call: a record
// to be removed, and a position that a search result keeps.
constexpr uint8_t kSelected = 1;
constexpr uint8_t kRemoved = 2;
constexpr uint8_t kFound = 4;

// The ids of messages to remove, in one open-addressed table: no node per id, so a million ids are quick to build
// and to look up.
class IdSet {
public:
    explicit IdSet(const std::vector<qint64>& ids) {
        int bits = 4;
        while ((size_t(1) << bits) < ids.size() * 2)
            ++bits;
        shift = 64 - bits;
        mask = (size_t(1) << bits) - 1;
        table.assign(mask + 1, kFree);
        for (size_t k = 0; k < ids.size(); ++k) {
            if (k + kAhead < ids.size())
                Prefetch(ids[k + kAhead]);
            const qint64 id = ids[k];
            if (id == kFree) {
                holdsFree = true;
                continue;
            }
            size_t i = Home(id);
            while (table[i] != kFree && table[i] != id)
                i = (i + 1) & mask;
            table[i] = id;
        }
    }

    bool Contains(qint64 id) const {
        if (id == kFree)
            return holdsFree;
        for (size_t i = Home(id);; i = (i + 1) & mask) {
            if (table[i] == id)
                return true;
            if (table[i] == kFree)
                return false;
        }
    }

    // Lookups a few ids ahead overlap their cache misses.
    static constexpr size_t kAhead = 16;
    void Prefetch(qint64 id) const { __builtin_prefetch(&table[Home(id)]); }

private:
    static constexpr qint64 kFree = std::numeric_limits<qint64>::min(); // an empty slot; the id itself is kept aside
    // Multiplicative hashing: ids that follow each other spread over the table.
    size_t Home(qint64 id) const { return size_t((quint64(id) * 0x9e3779b97f4a7c15ull) >> shift); }

    std::vector<qint64> table;
    size_t mask = 0;
    int shift = 0;
    bool holdsFree = false;
};

// Replaces each position by its new one, dropping removed ones; the sequence keeps its order.
void Remap(std::vector<int>& rows, const int* newPosition) {
    size_t write = 0;
    for (const int position : rows) {
        const int moved = newPosition[position];
        if (moved >= 0)
            rows[write++] = moved;
    }
    rows.resize(write);
}

} // namespace

MessageSet::MessageSet() : records(std::make_shared<Records>()), contacts(std::make_shared<ContactCache>()) {}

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
    RecordsPtr taken = std::move(records);
    Clear();
    return taken;
}

void MessageSet::ResetRows(std::vector<int>* loadOrder) {
    const size_t count = records->size();
    // A load hands over the first order made on its thread; checked, as every row depends on it.
    bool given = loadOrder != nullptr && loadOrder->size() == count;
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
    std::vector<uint8_t>(count, 0).swap(selected);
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

int MessageSet::PositionOfRow(int row) const {
    return filtered ? found[size_t(row)] : order[size_t(row)];
}

const MessageData& MessageSet::Record(int position) const {
    return (*records)[size_t(position)];
}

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
    if (job.text.isEmpty()) {
        job.done = true;
        return;
    }
    if (!job.records)
        return;
    job.done = SearchPositions(*job.records, job.order, job.text, job.found, stop);
}

bool MessageSet::ApplySearch(SearchJob&& job) {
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
            for (const int position : found)
                if (selected[size_t(position)] & kSelected)
                    selected[size_t(position)] = kSelected | kFound;
            selectedCount = 0;
            for (uint8_t& state : selected) {
                state = state == (kSelected | kFound) ? kSelected : 0;
                selectedCount += state;
            }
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

// ---- Selection --------------------------------------------------------------------------------------------------

void MessageSet::SelectRows(int first, int last, bool on) {
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    for (int row = first; row <= last; ++row) {
        uint8_t& state = selected[size_t(PositionOfRow(row))];
        if (bool(state) != on) {
            state = on ? kSelected : 0;
            selectedCount += on ? 1 : -1;
        }
    }
}

void MessageSet::SelectAll(bool on) {
    if (!on || !filtered) {
        std::fill(selected.begin(), selected.end(), on ? kSelected : 0);
        selectedCount = on ? int(selected.size()) : 0;
        return;
    }
    // Only shown messages are ever selected, so the found ones are all there are now.
    for (const int position : found)
        selected[size_t(position)] = kSelected;
    selectedCount = int(found.size());
}

bool MessageSet::IsRowSelected(int row) const {
    return row >= 0 && row < RowCount() && selected[size_t(PositionOfRow(row))] != 0;
}

std::vector<int> MessageSet::SelectedRows() const {
    std::vector<int> rows;
    rows.reserve(size_t(selectedCount));
    const int count = RowCount();
    for (int row = 0; row < count && int(rows.size()) < selectedCount; ++row)
        if (selected[size_t(PositionOfRow(row))])
            rows.push_back(row);
    return rows;
}

std::vector<std::pair<int, int>> MessageSet::SelectedRanges() const {
    std::vector<std::pair<int, int>> ranges;
    const int count = RowCount();
    int seen = 0;
    for (int row = 0; row < count && seen < selectedCount; ++row) {
        if (!selected[size_t(PositionOfRow(row))])
            continue;
        ++seen;
        if (!ranges.empty() && ranges.back().second == row - 1)
            ranges.back().second = row;
        else
            ranges.emplace_back(row, row);
    }
    return ranges;
}

void MessageSet::SetCurrentRow(int row) {
    currentPosition = row >= 0 && row < RowCount() ? PositionOfRow(row) : -1;
}

int MessageSet::CurrentRow() const {
    if (currentPosition < 0)
        return -1;
    const std::vector<int>& rows = filtered ? found : order;
    const auto it = std::find(rows.begin(), rows.end(), currentPosition);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

MessageSet::Chosen MessageSet::ChooseRows(const std::vector<int>& rows) const {
    Chosen chosen;
    chosen.generation = generation;
    chosen.positions.reserve(rows.size());
    chosen.ids.reserve(rows.size());
    const int count = RowCount();
    for (const int row : rows) {
        if (row < 0 || row >= count)
            continue;
        const int position = PositionOfRow(row);
        chosen.positions.push_back(position);
        chosen.ids.push_back((*records)[size_t(position)].id);
    }
    return chosen;
}

MessageSet::Chosen MessageSet::ChooseSelected() const {
    return ChooseRows(SelectedRows());
}

MessageSet::Chosen MessageSet::ChooseAll() const {
    std::vector<int> rows(static_cast<size_t>(RowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return ChooseRows(rows);
}

// ---- Removal ----------------------------------------------------------------------------------------------------

bool MessageSet::RecordsShared() const {
    // The count is read through a copy of the pointer: taking the copy is an acquiring update of the count, so a
    // job's reads before it let go of its own copy are ordered before whatever is written after an answer of false.
    const std::shared_ptr<Records> probe = records;
    return probe.use_count() > 2;
}

int MessageSet::Remove(const Chosen& chosen, std::vector<QString>* removedTexts) {
    const size_t count = records->size();
    size_t removedCount = 0;
    const auto mark = [&](size_t position) {
        uint8_t& state = selected[position];
        if (state & kRemoved)
            return;
        if (state & kSelected)
            --selectedCount;
        state = kRemoved;
        ++removedCount;
    };
    if (chosen.generation == generation) {
        for (const int position : chosen.positions)
            if (position >= 0 && size_t(position) < count)
                mark(size_t(position));
    } else if (!chosen.ids.empty()) {
        const IdSet ids(chosen.ids);
        const Records& all = *records;
        for (size_t position = 0; position < count; ++position) {
            if (position + IdSet::kAhead < count)
                ids.Prefetch(all[position + IdSet::kAhead].id);
            // A message without a usable id was never deleted by id, whatever its stored id reads as.
            if (all[position].hasId && ids.Contains(all[position].id))
                mark(position);
        }
    }
    if (removedCount == 0)
        return 0;

    const std::unique_ptr<int[]> newPosition = Compact(removedCount, removedTexts);
    if (currentPosition >= 0)
        currentPosition = newPosition[size_t(currentPosition)];
    Remap(order, newPosition.get());
    if (filtered) {
        Remap(found, newPosition.get());
        if (sortColumn != -1) {
            // A sorted result goes back to the order of the whole list, as a new search would give it.
            for (const int position : found)
                selected[size_t(position)] |= kFound;
            size_t write = 0;
            for (const int position : order) {
                uint8_t& state = selected[size_t(position)];
                if (state & kFound) {
                    state &= uint8_t(~kFound);
                    found[write++] = position;
                }
            }
        }
        sortColumn = -1;
        sortDescending = false;
    }
    Advance();
    return int(removedCount);
}

std::unique_ptr<int[]> MessageSet::Compact(size_t removedCount, std::vector<QString>* removedTexts) {
    const size_t count = records->size();
    std::unique_ptr<int[]> newPosition(new int[count]);
    // A job still reading the records keeps them unchanged: the kept records go to a new vector instead.
    std::shared_ptr<Records> copy;
    if (RecordsShared()) {
        copy = std::make_shared<Records>();
        copy->reserve(count - removedCount);
    }
    Records& source = *records;
    if (removedTexts && !copy)
        removedTexts->reserve(removedTexts->size() + removedCount);
    size_t write = 0;
    for (size_t read = 0; read < count; ++read) {
        const uint8_t state = selected[read];
        if (state & kRemoved) {
            newPosition[read] = -1;
            // Handed out, or freed now in the order of the records rather than carried along to the tail by the moves.
            if (copy)
                continue;
            if (removedTexts)
                removedTexts->push_back(std::move(source[read].body));
            else
                source[read].body = QString();
            continue;
        }
        newPosition[read] = int(write);
        if (copy)
            copy->push_back(source[read]);
        else if (write != read)
            source[write] = std::move(source[read]);
        selected[write++] = state;
    }
    if (copy)
        records = std::move(copy);
    else
        source.erase(source.begin() + std::ptrdiff_t(write), source.end());
    selected.resize(write);
    return newPosition;
}
