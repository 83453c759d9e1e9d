// The search scan: the bodies at the given positions matched against the search text, on both cores for many.
#include "single_entries/search_sort/TextSearch.h"

#include "single_entries/search_sort/NoCaseMatch.h"
#include "single_entries/search_sort/ParallelSplit.h"

#include <algorithm>
#include <memory>

using namespace SearchSort;

namespace {

// Below this many records a second thread costs more than it saves.
constexpr size_t kSearchOnTwoCoresFrom = 20000;

// Writes the matching positions among positions[begin] .. positions[end - 1] to out, in that order; returns how many,
// or -1 once *stop turns true. The flag is looked at every 1024 records and every million units scanned.
int ScanRange(const std::vector<MessageData>& records, const std::vector<int>& positions, size_t begin, size_t end,
              const Needle& needle, int* out, const std::atomic<bool>* stop) {
    constexpr qsizetype kUnitsPerCheck = 1 << 20;
    int count = 0;
    qsizetype budget = 0;
    for (size_t i = begin; i < end; ++i) {
        if (stop && (((i - begin) & 1023) == 0 || budget < 0)) {
            if (stop->load(std::memory_order_relaxed))
                return -1;
            budget = kUnitsPerCheck;
        }
        const int p = positions[i];
        const QString& body = records[size_t(p)].body;
        if (body.isEmpty())
            continue;
        budget -= body.size();
        if (BodyContains(reinterpret_cast<const char16_t*>(body.constData()), body.size(), needle))
            out[count++] = p;
    }
    return count;
}

} // namespace

bool SearchPositions(const std::vector<MessageData>& records, const std::vector<int>& positions, const QString& text,
                     std::vector<int>& found, const std::atomic<bool>* stop) {
    found.clear();
    const Needle needle = LoweredNeedle(text);
    const size_t total = positions.size();
    if (needle.empty() || total == 0)
        return true;

    // Each half's matches go to a buffer left uninitialised, so the pages a short result never reaches cost nothing;
    // the result is then copied out at its exact size, the second half's matches after the first's.
    std::unique_ptr<int[]> matches[2];
    int counts[2] = {0, 0};
    ForHalves(total, kSearchOnTwoCoresFrom, [&](int half, size_t begin, size_t end) {
        matches[half].reset(new int[end - begin]);
        counts[half] = ScanRange(records, positions, begin, end, needle, matches[half].get(), stop);
    });
    if (counts[0] < 0 || counts[1] < 0)
        return false;
    found.reserve(size_t(counts[0]) + size_t(counts[1]));
    for (int half : {0, 1})
        found.insert(found.end(), matches[half].get(), matches[half].get() + counts[half]);
    return true;
}
