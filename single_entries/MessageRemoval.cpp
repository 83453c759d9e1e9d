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
void Remap(std::vector<int>& rows, const std::vector<int>& newPosition) {
    size_t write = 0;
    for (const int position : rows) {
        const int moved = newPosition[size_t(position)];
        if (moved >= 0)
            rows[write++] = moved;
    }
    rows.resize(write);
}

} // namespace

MessageSet::RemovalJob MessageSet::PrepareRemoval(std::shared_ptr<const Chosen> chosen) const {
    RemovalJob job;
    job.records = records;
    job.byPosition = chosen->generation == generation;
    job.chosen = std::move(chosen);
    job.generation = generation;
    return job;
}

void MessageSet::ComputeRemoval(RemovalJob& job) {
    const Records& all = *job.records;
    const size_t count = all.size();
    std::vector<int> newPosition(count, 0);
    size_t removed = 0;
    const auto mark = [&](size_t position) {
        if (newPosition[position] >= 0) {
            newPosition[position] = -1;
            ++removed;
        }
    };
    if (job.byPosition) {
        for (const int position : job.chosen->positions)
            if (position >= 0 && size_t(position) < count)
                mark(size_t(position));
    } else if (!job.chosen->ids.empty()) {
        const IdSet ids(job.chosen->ids);
        for (size_t position = 0; position < count; ++position) {
            if (position + IdSet::kAhead < count)
                ids.Prefetch(all[position + IdSet::kAhead].id);
            // A message without a usable id was never deleted by id, whatever its stored id reads as.
            if (all[position].hasId && ids.Contains(all[position].id))
                mark(position);
        }
    }
    job.removedCount = removed;
    job.done = true;
    if (removed == 0)
        return;

    // The records the set shows stay untouched until the set takes the new ones: the kept records are copied, which
    // shares their texts.
    auto remaining = std::make_shared<Records>();
    remaining->reserve(count - removed);
    for (size_t read = 0; read < count; ++read) {
        if (newPosition[read] < 0)
            continue;
        newPosition[read] = int(remaining->size());
        remaining->push_back(all[read]);
    }
    job.remaining = std::move(remaining);
    job.newPosition = std::move(newPosition);
}

bool MessageSet::ApplyRemoval(RemovalJob& job) {
    if (!job.done || job.generation != generation)
        return false;
    if (job.removedCount == 0)
        return true;
    // The rows are changed in place: new memory of a million rows costs more than going over them.
    const std::vector<int>& newPosition = job.newPosition;
    for (size_t read = 0; read < newPosition.size(); ++read) {
        const bool state = selected[read];
        const int moved = newPosition[read];
        if (moved >= 0)
            selected[size_t(moved)] = state;
        else if (state)
            --selectedCount;
    }
    selected.resize(job.remaining->size());
    if (currentPosition >= 0)
        currentPosition = newPosition[size_t(currentPosition)];
    Remap(order, newPosition);
    if (filtered) {
        Remap(found, newPosition);
        if (sortColumn != -1) {
            // A sorted result goes back to the order of the whole list, as a new search would give it.
            std::vector<bool> inResult(selected.size(), false);
            for (const int position : found)
                inResult[size_t(position)] = true;
            size_t write = 0;
            for (const int position : order)
                if (inResult[size_t(position)])
                    found[write++] = position;
        }
        sortColumn = -1;
        sortDescending = false;
    }
    // What the set let go of stays with the job, for its owner to free where it likes.
    job.records = std::exchange(records, std::move(job.remaining));
    Advance();
    return true;
}

int MessageSet::Remove(const Chosen& chosen) {
    // Borrowed for the call only: the job does not outlive it.
    RemovalJob job = PrepareRemoval(std::shared_ptr<const Chosen>(std::shared_ptr<const Chosen>(), &chosen));
    ComputeRemoval(job);
    ApplyRemoval(job);
    return int(job.removedCount);
}
