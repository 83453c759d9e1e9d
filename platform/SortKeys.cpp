#include "platform/SortKeys.h"

#ifdef _WIN32
#include <windows.h>

// The locale as Qt's collator picks it, by its BCP 47 name; flags as it sets them for case-insensitive comparison.
SystemSortKeys::SystemSortKeys(const QLocale& qlocale)
    : locale(LocaleNameToLCID(reinterpret_cast<const wchar_t*>(qlocale.bcp47Name().utf16()), 0)) {}

int SystemSortKeys::Write(const QString& text, uint8_t* out, int room) const {
    if (text.isEmpty() || !valid())
        return 0;
    const auto units = reinterpret_cast<const wchar_t*>(text.utf16());
    constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
    // For sort keys the sizes are in bytes and count the closing 0.
    const int written = LCMapStringW(locale, kFlags, units, int(text.size()), reinterpret_cast<wchar_t*>(out), room);
    if (written > 0)
        return written - 1;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return 0;
    const int needed = LCMapStringW(locale, kFlags, units, int(text.size()), nullptr, 0);
    return needed > room ? needed : 0;
}
#else
SystemSortKeys::SystemSortKeys(const QLocale&) {}

int SystemSortKeys::Write(const QString&, uint8_t*, int) const {
    return 0;
}
#endif
