#pragma once

#include <QtGlobal>
#include <ctime>

// Local calendar time with the rules the zone had in each year. Windows: the system's own time-zone data with its
// history (the dynamic daylight-saving rules), where the C runtime would apply this year's rule to every year.
// Elsewhere the C library's conversions, which follow TZ and the zone tables.

// The local calendar fields of a moment (seconds since 1970-01-01 00:00:00 UTC): year, month, day, weekday, day of
// the year, time of day and daylight saving. False when it cannot be converted.
bool LocalTimeAt(qint64 seconds, std::tm& local);

// The moment of local calendar fields, as mktime reads them with daylight saving left to it (tm_isdst is not read):
// a time in a spring-forward gap or in a repeated hour lands on one of its readings. The fields must be in range.
// -1 when it cannot be converted.
qint64 MomentOfLocalTime(const std::tm& local);
