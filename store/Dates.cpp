#include "store/Dates.h"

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
    if (!dateTime.isValid())
        return std::nullopt;
    const QDateTime local = dateTime.toLocalTime();
    return LocalFields{local.date(), local.time()};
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
    const std::time_t seconds = std::mktime(&tm);
    // -1 is also mktime's failure; before 1970 has no bound either.
    if (seconds < 0)
        return std::nullopt;
    return qint64(seconds);
}

qint32 Narrow(qint64 seconds) {
    return qint32(std::min<qint64>(seconds, std::numeric_limits<qint32>::max()));
}

bool SameToTheSecond(const LocalFields& a, const LocalFields& b) {
    return a.date == b.date && a.time.hour() == b.time.hour() && a.time.minute() == b.time.minute() &&
           a.time.second() == b.time.second();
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
    std::optional<qint64> low;
    std::optional<qint64> high;
    if (SameToTheSecond(*startFields, *endFields)) {
        low = SecondsOf({startFields->date, QTime(0, 0, startFields->time.second())});
        high = SecondsOf(*endFields);
    } else {
        low = SecondsOf(*startFields);
        high = SecondsOf(*endFields);
        if (low && high && *low > *high)
            std::swap(low, high);
    }
    if (!low || !high)
        return std::nullopt;
    return DateRange{Narrow(*low), Narrow(*high)};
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
