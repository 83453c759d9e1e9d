// Text keys without a collator (the C locale, or no collation data): the case-folded characters, on every system.
#pragma once

#include "single_entries/search_sort/KeyArena.h"

#include <QChar>
#include <QString>

namespace SearchSort {

// Without a collator Qt compares the case-folded units one by one, a unit that ends a surrogate pair folded as the
// whole character. The key holds those values in an order-keeping code of one byte for ASCII, two up to 0x3fff and
// four above.
struct FoldedKeyer {
    uint32_t operator()(const QString& text, KeyArena& arena) const {
        const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
        uint8_t* const begin = arena.Room(size_t(text.size()) * 4);
        uint8_t* out = begin;
        char32_t last = 0;
        for (qsizetype u = 0; u < text.size(); ++u) {
            char32_t code = units[u];
            if (code < 0x80) {
                *out++ = uint8_t((code >= 'A' && code <= 'Z') ? code + 32 : code);
                last = code;
                continue;
            }
            if (QChar::isLowSurrogate(code) && QChar::isHighSurrogate(last))
                code = QChar::surrogateToUcs4(char16_t(last), char16_t(code));
            last = units[u];
            const char32_t folded = QChar::toCaseFolded(code);
            if (folded < 0x80) {
                *out++ = uint8_t(folded);
            } else if (folded < 0x4000) {
                *out++ = uint8_t(0x80 + (folded >> 8));
                *out++ = uint8_t(folded);
            } else {
                *out++ = 0xc0;
                *out++ = uint8_t(folded >> 16);
                *out++ = uint8_t(folded >> 8);
                *out++ = uint8_t(folded);
            }
        }
        arena.Commit(size_t(out - begin));
        return uint32_t(out - begin);
    }
};

} // namespace SearchSort
