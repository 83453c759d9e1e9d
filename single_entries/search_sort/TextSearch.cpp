#include "single_entries/search_sort/TextSearch.h"

#include <QChar>
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Single-character case mappings; one unit in, one unit out.
inline char16_t LowerOf(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar(c).toLower().unicode();
}

inline char16_t UpperOf(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return QChar(c).toUpper().unicode();
}

// A needle prepared once per search: its units, their lower-case forms and the two forms the first unit is matched in.
struct Needle {
    std::vector<char16_t> units; // up to (not including) the first 0
    std::vector<char16_t> lowered;
    char16_t first = 0;
    char16_t firstUpper = 0;

    explicit Needle(const char16_t* text) {
        for (const char16_t* p = text; *p; ++p)
            units.push_back(*p);
        lowered.reserve(units.size());
        for (char16_t c : units)
            lowered.push_back(LowerOf(c));
        if (!units.empty()) {
            first = lowered[0];
            firstUpper = UpperOf(first);
        }
    }
    bool empty() const { return units.empty(); }
};

// Does the needle agree with the haystack from position p on? The first unit is already known to agree; the
// haystack's terminating 0 disagrees with every needle unit.
inline bool RestAgrees(const char16_t* at, const Needle& needle) {
    const size_t length = needle.units.size();
    for (size_t k = 1; k < length; ++k) {
        const char16_t h = at[k];
        if (h != needle.units[k] && LowerOf(h) != needle.lowered[k])
            return false;
    }
    return true;
}

// The scan over one body of known length (its data is followed by a 0, and a 0 inside ends it too).
bool BodyContains(const char16_t* data, qsizetype length, const Needle& needle) {
    const char16_t lower = needle.first;
    const char16_t upper = needle.firstUpper;
    qsizetype p = 0;
#if defined(__SSE2__)
    const __m128i lowerV = _mm_set1_epi16(static_cast<short>(lower));
    const __m128i upperV = _mm_set1_epi16(static_cast<short>(upper));
    const __m128i zeroV = _mm_setzero_si128();
    for (; p + 8 <= length; p += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, lowerV), _mm_cmpeq_epi16(chunk, upperV)),
                                         _mm_cmpeq_epi16(chunk, zeroV));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        while (mask) {
            const int offset = __builtin_ctz(mask) / 2;
            mask &= ~(3u << (offset * 2));
            const char16_t c = data[p + offset];
            if (c == 0)
                return false;
            if (RestAgrees(data + p + offset, needle))
                return true;
        }
    }
#endif
    for (; p < length; ++p) {
        const char16_t c = data[p];
        if (c == 0)
            return false;
        if ((c == lower || c == upper) && RestAgrees(data + p, needle))
            return true;
    }
    return false;
}

// Writes the matching positions among positionOf(begin) .. positionOf(end - 1) to out, in that order; returns how
// many, or -1 once *stop turns true. The flag is looked at every 1024 records and every million units scanned.
template <class PositionOf>
int ScanRange(const std::vector<MessageData>& records, size_t begin, size_t end, PositionOf positionOf,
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
        const int p = positionOf(i);
        const QString& body = records[size_t(p)].body;
        if (body.isEmpty())
            continue;
        budget -= body.size();
        if (BodyContains(reinterpret_cast<const char16_t*>(body.constData()), body.size(), needle))
            out[count++] = p;
    }
    return count;
}

// Below this many records a second thread costs more than it saves.
constexpr size_t kParallelThreshold = 20000;

// The needle of a search text, lowered unit by unit.
Needle LoweredNeedle(const QString& text) {
    QString lowered = text;
    for (QChar& c : lowered)
        c = QChar(LowerOf(c.unicode()));
    return Needle(reinterpret_cast<const char16_t*>(lowered.utf16()));
}

} // namespace

bool ContainsNoCase(const char16_t* haystack, const char16_t* needle) {
    if (!haystack || !needle || !*needle)
        return false;
    const Needle prepared(needle);
    return BodyContains(haystack, static_cast<qsizetype>(std::char_traits<char16_t>::length(haystack)), prepared);
}

int SearchBodies(const std::vector<MessageData>& records, const QString& text, std::vector<int>& viewIndex) {
    const Needle needle = LoweredNeedle(text);
    const size_t total = std::min(records.size(), viewIndex.size());
    if (needle.empty() || total == 0)
        return 0;
    const auto identity = [](size_t i) { return int(i); };

    if (total < kParallelThreshold)
        return ScanRange(records, 0, total, identity, needle, viewIndex.data(), nullptr);

    // Two halves on two cores; the second half's matches follow the first's, so the order is that of records.
    const size_t middle = total / 2;
    std::unique_ptr<int[]> secondMatches(new int[total - middle]);
    int secondCount = 0;
    std::thread second(
        [&] { secondCount = ScanRange(records, middle, total, identity, needle, secondMatches.get(), nullptr); });
    const int firstCount = ScanRange(records, 0, middle, identity, needle, viewIndex.data(), nullptr);
    second.join();
    std::copy(secondMatches.get(), secondMatches.get() + secondCount, viewIndex.begin() + firstCount);
    return firstCount + secondCount;
}

bool SearchPositions(const std::vector<MessageData>& records, const std::vector<int>& positions, const QString& text,
                     std::vector<int>& found, const std::atomic<bool>* stop) {
    found.clear();
    const Needle needle = LoweredNeedle(text);
    const size_t total = positions.size();
    if (needle.empty() || total == 0)
        return true;
    const auto positionOf = [&](size_t i) { return positions[i]; };

    // Matches go to buffers left uninitialised, so the pages a short result never reaches cost nothing; the result
    // is then copied out at its exact size.
    const size_t middle = total < kParallelThreshold ? total : total / 2;
    std::unique_ptr<int[]> firstMatches(new int[middle]);
    std::unique_ptr<int[]> secondMatches(new int[total - middle]);
    int secondCount = 0;
    std::thread second;
    if (middle < total)
        second = std::thread(
            [&] { secondCount = ScanRange(records, middle, total, positionOf, needle, secondMatches.get(), stop); });
    const int firstCount = ScanRange(records, 0, middle, positionOf, needle, firstMatches.get(), stop);
    if (second.joinable())
        second.join();
    if (firstCount < 0 || secondCount < 0)
        return false;
    found.reserve(size_t(firstCount) + size_t(secondCount));
    found.insert(found.end(), firstMatches.get(), firstMatches.get() + firstCount);
    found.insert(found.end(), secondMatches.get(), secondMatches.get() + secondCount);
    return true;
}
