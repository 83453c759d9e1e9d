// The search's case-insensitive match: each needle unit against a haystack unit as it is or lower-cased.
#pragma once

#include <QString>
#include <vector>

namespace SearchSort {

// A needle prepared once per search: its units, their lower-case forms and the two forms the first unit is matched in.
struct Needle {
    std::vector<char16_t> units; // up to (not including) the first 0
    std::vector<char16_t> lowered;
    char16_t first = 0;
    char16_t firstUpper = 0;

    explicit Needle(const char16_t* text);
    bool empty() const { return units.empty(); }
};

// The needle of a search text, lowered unit by unit.
Needle LoweredNeedle(const QString& text);

// The scan over one body of known length (its data is followed by a 0, and a 0 inside ends it too).
bool BodyContains(const char16_t* data, qsizetype length, const Needle& needle);

} // namespace SearchSort
