#include "single_entries/MessageSet.h"

#include <limits>

namespace {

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
