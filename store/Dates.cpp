#include "store/Dates.h"

#include "platform/LocalTime.h"
#include "store/MessageDateFormat.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace {

struct LocalFields {
    QDate date;
    QTime time;
};

// The calendar fields as the user sees them, read in local time.
std::optional<LocalFields> FieldsOf(const QDateTime& dateTime) {
    if (dateTime.timeSpec() == Qt::LocalTime) {
        // Qt calls a time in the spring-forward gap invalid; mktime places it as the C library does.
        if (!dateTime.date().isValid() || !dateTime.time().isValid())
            return std::nullopt;
        return LocalFields{dateTime.date(), dateTime.time()};
    }
    // Converted here rather than by Qt, whose local time on Windows is the C runtime's.
    std::tm tm{};
    if (!dateTime.isValid() || !LocalTimeAt(dateTime.toSecsSinceEpoch(), tm))
        return std::nullopt;
    return LocalFields{QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec)};
}

std::optional<qint64> SecondsOf(const LocalFields& fields) {
    if (fields.date.year() < 1900)
        return 0;
    std::tm tm{};
    tm.tm_year = fields.date.year() - 1900;
    tm.tm_mon = fields.date.month() - 1;
    tm.tm_mday = fields.date.day();
    tm.tm_hour = fields.time.hour();
    tm.tm_min = fields.time.minute();
    tm.tm_sec = fields.time.second();
    tm.tm_isdst = -1;
    const qint64 seconds = MomentOfLocalTime(tm);
    // -1 is also the failure; before 1970 has no bound either.
    if (seconds < 0)
        return std::nullopt;
    return qint64(seconds);
}

qint32 Narrow(qint64 seconds) {
    return qint32(std::min<qint64>(seconds, std::numeric_limits<qint32>::max()));
}

// The local calendar date of a moment.
std::optional<QDate> LocalDateAt(qint64 seconds) {
    std::tm tm{};
    if (!LocalTimeAt(seconds, tm))
        return std::nullopt;
    return QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The first second whose local date is `day` or later. mktime alone is not enough: where midnight falls
// into a daylight saving gap, or comes twice, the conversion may place 00:00 an hour off. Near its answer,
// the local date only grows with time, so the first second of the day is found by halving.
std::optional<qint64> DayStart(const QDate& day) {
    if (day.year() < 1900)
        return 0;
    const auto guess = SecondsOf({day, QTime(0, 0)});
    if (!guess)
        return std::nullopt;
    constexpr qint64 kTwoDays = 2 * 24 * 60 * 60;
    qint64 before = *guess - kTwoDays; // its date is earlier than `day`
    qint64 from = *guess + kTwoDays;   // its date is `day` or later
    const auto beforeDate = LocalDateAt(before);
    const auto fromDate = LocalDateAt(from);
    if (!beforeDate || !fromDate || *beforeDate >= day || *fromDate < day)
        return std::nullopt;
    while (from - before > 1) {
        const qint64 middle = before + (from - before) / 2;
        const auto date = LocalDateAt(middle);
        if (!date)
            return std::nullopt;
        (*date < day ? before : from) = middle;
    }
    // A day that starts before 1970 has no bound, as a date-time before 1970 has none.
    if (from < 0)
        return std::nullopt;
    return from;
}

} // namespace

std::optional<qint64> ToSeconds(const QDateTime& localDateTime) {
    const auto fields = FieldsOf(localDateTime);
    if (!fields)
        return std::nullopt;
    return SecondsOf(*fields);
}

std::optional<qint32> ToBound(const QDateTime& localDateTime) {
    const auto seconds = ToSeconds(localDateTime);
    if (!seconds)
        return std::nullopt;
    return Narrow(*seconds);
}

std::optional<DateRange> RangeBounds(const QDateTime& start, const QDateTime& end) {
    const auto startFields = FieldsOf(start);
    const auto endFields = FieldsOf(end);
    if (!startFields || !endFields)
        return std::nullopt;
    const QDate first = std::min(startFields->date, endFields->date);
    const QDate last = std::max(startFields->date, endFields->date);
    const auto firstStart = DayStart(first);
    // Each chosen day must itself be convertible, the last one too.
    const auto lastStart = DayStart(last);
    const auto afterLast = DayStart(last.addDays(1));
    if (!firstStart || !lastStart || !afterLast)
        return std::nullopt;
    // Both bounds are exclusive: one second before the first day, the first second after the last.
    return DateRange{Narrow(*firstStart - 1), Narrow(*afterLast)};
}

QDateTime LocalDateTimeOf(qint32 timestamp) {
    std::tm tm{};
    if (!MessageDateFormat::LocalTimeOf(timestamp, tm))
        return QDateTime();
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec));
}

QString FormatMessageDate(qint32 timestamp) {
    return MessageDateFormat::System().Format(timestamp);
}
