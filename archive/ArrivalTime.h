#pragma once

#include <QtGlobal>
#include <cstddef>

// "2020-07-06T17:20:30.609Z" (0 to 7 digits of a second, or none; the Z may be left out) as whole seconds since
// 1970, UTC; false when the text is not such a time.
bool ParseArrivalTime(const char* text, size_t length, qint64* seconds);
