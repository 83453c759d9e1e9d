// The search's case-insensitive match of one body, eight units at a time where the processor allows.
#include "single_entries/search_sort/NoCaseMatch.h"

#include <QChar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SearchSort {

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

} // namespace

Needle::Needle(const char16_t* text) {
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

Needle LoweredNeedle(const QString& text) {
    QString lowered = text;
    for (QChar& c : lowered)
        c = QChar(LowerOf(c.unicode()));
    return Needle(reinterpret_cast<const char16_t*>(lowered.utf16()));
}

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

} // namespace SearchSort
