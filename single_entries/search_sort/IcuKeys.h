// Text keys from ICU, the collation library under Qt's collator where Qt is built with it (Linux).
#pragma once

#if defined(TALVORO_HAVE_ICU)

#include "single_entries/search_sort/KeyArena.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <unicode/ucol.h>

namespace SearchSort {

// The calls the sort makes; it gives the collation keys that Qt's collator only hands out one heap object at a time.
struct IcuCollation {
    decltype(&ucol_open) open = &ucol_open;
    decltype(&ucol_close) close = &ucol_close;
    decltype(&ucol_setAttribute) setAttribute = &ucol_setAttribute;
    decltype(&ucol_getSortKey) getSortKey = &ucol_getSortKey;

    bool usable() const { return open && close && setAttribute && getSortKey; }

    // A collator set up as QCollator sets up its own for case-insensitive comparison; null when it cannot be opened.
    UCollator* OpenCaseInsensitive(const QLocale& locale) const {
        const QByteArray name = locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        UCollator* collator = open(name.constData(), &status);
        if (U_FAILURE(status))
            return nullptr;
        setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        status = U_ZERO_ERROR;
        setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        status = U_ZERO_ERROR;
        setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        status = U_ZERO_ERROR;
        setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return collator;
    }

    // Appends the key of text, without its terminating 0, to arena; returns its length. The empty text gets the empty
    // key, below every other, as QCollator orders it.
    uint32_t AppendKey(const UCollator* collator, const QString& text, KeyArena& arena) const {
        if (text.isEmpty())
            return 0;
        size_t room = size_t(text.size()) * 3 + 16;
        for (;;) {
            const int32_t length = getSortKey(collator, reinterpret_cast<const UChar*>(text.constData()),
                                              int32_t(text.size()), arena.Room(room), int32_t(room));
            if (length <= 0)
                return 0;
            if (size_t(length) <= room) {
                arena.Commit(size_t(length) - 1);
                return uint32_t(length - 1);
            }
            room = size_t(length);
        }
    }
};

inline const IcuCollation& Icu() {
    static const IcuCollation icu;
    return icu;
}

// One core's key maker: its own collator, closed with it.
class IcuKeyer {
public:
    IcuKeyer(const IcuCollation& icu, const QLocale& locale) : icu(icu), collator(icu.OpenCaseInsensitive(locale)) {}
    IcuKeyer(IcuKeyer&& other) noexcept : icu(other.icu), collator(other.collator) { other.collator = nullptr; }
    IcuKeyer(const IcuKeyer&) = delete;
    IcuKeyer& operator=(const IcuKeyer&) = delete;
    IcuKeyer& operator=(IcuKeyer&&) = delete;
    ~IcuKeyer() {
        if (collator)
            icu.close(collator);
    }
    bool valid() const { return collator != nullptr; }
    uint32_t operator()(const QString& text, KeyArena& arena) const {
        return collator ? icu.AppendKey(collator, text, arena) : 0;
    }

private:
    const IcuCollation& icu;
    UCollator* collator;
};

} // namespace SearchSort

#endif
