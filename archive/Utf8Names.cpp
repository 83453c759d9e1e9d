/*
 * Switches the calling thread's locale on construction and back on destruction, which must happen
 * on that same thread. If the locale is UTF-8 already, or no candidate exists, utf8 stays null and
 * the destructor does nothing.
 */
#include "archive/Utf8Names.h"

#ifndef _WIN32
#include <cstring>
#include <initializer_list>
#include <langinfo.h>
#endif

#ifdef _WIN32
// Windows converts names through its own code pages, not the C locale.
Utf8Names::Utf8Names() = default;
Utf8Names::~Utf8Names() = default;
#else
Utf8Names::Utf8Names() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        utf8 = newlocale(LC_CTYPE_MASK, name, locale_t(0));
        if (utf8 != locale_t(0))
            break;
    }
    if (utf8 != locale_t(0))
        previous = uselocale(utf8);
}

Utf8Names::~Utf8Names() {
    if (utf8 == locale_t(0))
        return;
    // The thread must leave the locale before it is freed.
    uselocale(previous);
    freelocale(utf8);
}
#endif
