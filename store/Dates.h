#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

// Conversions between message times (seconds since 1970-01-01 00:00:00 UTC) and local calendar
// date-times, through the system's local-time conversion (platform/LocalTime.h: the C library's, which honours TZ;
// on Windows the system's zone data with the rules of each year).

// Seconds of a local calendar date-time: 0 for a year below 1900; otherwise as mktime reads it,
// with daylight saving left to it. No value for a date it rejects or one before 1970.
std::optional<qint64> ToSeconds(const QDateTime& localDateTime);

// ToSeconds narrowed to a 32-bit bound; later dates are held at 2147483647 (2038-01-19 03:14:07
// UTC) so that a range reaching past it still covers every message stamped before.
std::optional<qint32> ToBound(const QDateTime& localDateTime);

struct DateRange {
    qint32 low;
    qint32 high;
};

// The whole local days from the earlier to the later of two chosen dates (their times of day do not
// count), as two exclusive bounds: the second before the first day's 00:00:00 and the first second
// of the day after the last. No value when a day cannot be converted (from 1900 on, a day starting
// before 1970; a year below 1900 starts at 0).
std::optional<DateRange> RangeBounds(const QDateTime& start, const QDateTime& end);

// The local date-time of a message time; an invalid QDateTime for a negative one.
QDateTime LocalDateTimeOf(qint32 timestamp);

// Date text of the message list and the export: the system locale's short date, a space and the
// time of day with seconds; the date alone at exactly 00:00:00; "Invalid DateTime" when negative.
QString FormatMessageDate(qint32 timestamp);
