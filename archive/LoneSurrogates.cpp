#include "archive/LoneSurrogates.h"

#include <cstring>

namespace {

// The code unit of a `\uXXXX` escape at text[at], or -1 when there is none.
int EscapedUnit(const std::string& text, size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (size_t k = at + 2; k < at + 6; ++k) {
        const char c = text[k];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHigh(int unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(int unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void ReplaceLoneSurrogates(std::string& json) {
    // A backslash stands only in strings (anywhere else the parser refuses the text), and each escape is stepped
    // over whole, so an escaped backslash before a 'u' is never taken for an escape.
    for (size_t at = 0; at < json.size();) {
        const void* found = std::memchr(json.data() + at, '\\', json.size() - at);
        if (found == nullptr)
            return;
        at = size_t(static_cast<const char*>(found) - json.data());
        const int unit = EscapedUnit(json, at);
        if (unit < 0) {
            at += 2;
            continue;
        }
        if (IsHigh(unit) && IsLow(EscapedUnit(json, at + 6))) {
            at += 12;
            continue;
        }
        if (IsHigh(unit) || IsLow(unit))
            std::memcpy(json.data() + at, "\\uFFFD", 6);
        at += 6;
    }
}
