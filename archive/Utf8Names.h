#pragma once

#ifndef _WIN32
#include <locale.h>
#endif

// libarchive turns a pax name (UTF-8) into the C library's character set and back. Under a locale that is not UTF-8
// a non-ASCII name would not convert, and would be written back marked as raw bytes. While one of these lives, the
// thread that made it works in UTF-8; the rest of the program keeps the user's locale.
class Utf8Names {
public:
    Utf8Names();
    ~Utf8Names();
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

#ifndef _WIN32
private:
    locale_t utf8 = locale_t(0);
    locale_t previous = locale_t(0);
#endif
};
