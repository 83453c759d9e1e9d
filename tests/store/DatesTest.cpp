#include "store/Dates.h"
#include "store/MessageDateFormat.h"
#include "tests/store/BerlinTime.h"

#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

namespace {

const auto* const kZone = ::testing::AddGlobalTestEnvironment(new BerlinTime);

constexpr qint32 kMax = std::numeric_limits<qint32>::max();

QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

TEST(Dates, LocalDateTimeToSecondsAndBound) {
    struct Case {
        QDateTime when;
        std::optional<qint64> seconds;
        std::optional<qint32> bound;
    };
    const Case cases[] = {
        {Local(2024, 1, 15, 12), 1705316400, 1705316400},
        {QDateTime(QDate(2024, 1, 15), QTime(11, 0), Qt::UTC), 1705316400, 1705316400},
        {Local(1970, 1, 1, 1), 0, 0},
        {Local(1970, 1, 1, 0, 59, 59), std::nullopt, std::nullopt},
        {Local(1899, 12, 31, 23, 59, 59), 0, 0},
        {Local(1950, 6, 1, 12), std::nullopt, std::nullopt},
        {Local(2024, 3, 31, 1, 59, 59), 1711846799, 1711846799}, // last second of winter time
        {Local(2024, 3, 31, 3), 1711846800, 1711846800},
        {Local(2024, 10, 27, 1, 59, 59), 1729987199, 1729987199},
        {Local(2024, 10, 27, 3), 1729994400, 1729994400},
        {Local(2038, 1, 19, 4, 14, 7), 2147483647, kMax},
        {Local(2038, 1, 19, 4, 14, 8), 2147483648, kMax},
        {Local(2040, 1, 1), 2208985200, kMax},
        {QDateTime(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ToSeconds(c.when), c.seconds);
        EXPECT_EQ(ToBound(c.when), c.bound);
    }
    // 02:30 does not exist that day; the C library reads it as winter or as summer time.
    const auto gap = ToSeconds(Local(2024, 3, 31, 2, 30));
    ASSERT_TRUE(gap.has_value());
    EXPECT_TRUE(*gap == 1711848600 || *gap == 1711845000) << *gap;
}

#ifndef _WIN32
// Sets TZ for one case and puts the zone of the whole program back afterwards.
class ZoneForCase {
public:
    explicit ZoneForCase(const char* zone) { Set(zone); }
    ~ZoneForCase() { Set("Europe/Berlin"); }

private:
    static void Set(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
};

// The bounds the message times of whole days must meet, taken from the zone tables (`date +%s`): the times
// of day of the fields do not count, both bounds are exclusive.
#endif

TEST(Dates, RangeCoversWholeLocalDays) {
#ifdef _WIN32
    GTEST_SKIP() << "switches zones by their tz database names, which the Windows C library does not read";
#else
    struct Case {
        const char* what;
        const char* zone;
        QDateTime start;
        QDateTime end;
        std::optional<std::pair<qint32, qint32>> bounds;
    };
    const Case cases[] = {
        {"same day", "Europe/Berlin", Local(2024, 1, 15, 18, 30, 7), Local(2024, 1, 15, 18, 30, 7),
         std::pair{1705273199, 1705359600}},
        {"same day, other times of day", "Europe/Berlin", Local(2024, 1, 15, 23, 59, 59), Local(2024, 1, 15),
         std::pair{1705273199, 1705359600}},
        {"a month", "Europe/Berlin", Local(2024, 2, 1, 15), Local(2024, 2, 29, 15), std::pair{1706741999, 1709247600}},
        {"a month, dates exchanged", "Europe/Berlin", Local(2024, 2, 29, 9), Local(2024, 2, 1, 15),
         std::pair{1706741999, 1709247600}},
        {"23-hour day", "Europe/Berlin", Local(2024, 3, 31, 12), Local(2024, 3, 31, 12),
         std::pair{1711839599, 1711922400}},
        {"25-hour day", "Europe/Berlin", Local(2024, 10, 27, 12), Local(2024, 10, 27, 12),
         std::pair{1729979999, 1730070000}},
        {"midnight skipped: the day starts at 01:00", "America/Havana", Local(2024, 3, 10, 12), Local(2024, 3, 10, 12),
         std::pair{1710046799, 1710129600}},
        {"00:00 to 00:59 twice: the first counts", "America/Havana", Local(2024, 11, 3, 12), Local(2024, 11, 3, 12),
         std::pair{1730606399, 1730696400}},
        {"midnight skipped", "America/Sao_Paulo", Local(2018, 11, 4, 12), Local(2018, 11, 4, 12),
         std::pair{1541300399, 1541383200}},
        {"23:00 to 23:59 twice, both inside", "America/Sao_Paulo", Local(2019, 2, 16, 12), Local(2019, 2, 16, 12),
         std::pair{1550282399, 1550372400}},
        {"the days around a skipped midnight", "America/Sao_Paulo", Local(2018, 11, 3), Local(2018, 11, 5),
         std::pair{1541214000 - 1, 1541469600}},
        {"first day of 1970 in UTC", "UTC", Local(1970, 1, 1, 12), Local(1970, 1, 1, 12), std::pair{-1, 86400}},
        {"start before 1900", "Europe/Berlin", Local(1850, 5, 5, 12), Local(2024, 1, 15, 12),
         std::pair{-1, 1705359600}},
        {"end in 2040", "Europe/Berlin", Local(2024, 1, 15, 12), Local(2040, 1, 1), std::pair{1705273199, kMax}},
        {"first day of 1970 begins in 1969 here", "Europe/Berlin", Local(1970, 1, 1, 12), Local(1970, 1, 2, 12),
         std::nullopt},
        {"start in 1950", "Europe/Berlin", Local(1950, 1, 1), Local(2024, 1, 15, 12), std::nullopt},
        {"end in 1950", "Europe/Berlin", Local(2024, 1, 15, 12), Local(1950, 1, 1), std::nullopt},
        {"invalid date-time", "Europe/Berlin", QDateTime(), Local(2024, 1, 15, 12), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the zone's table the C library quietly uses UTC.
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/") + c.zone)) << "tzdata: " << c.zone;
        const ZoneForCase zone(c.zone);
        const auto range = RangeBounds(c.start, c.end);
        ASSERT_EQ(range.has_value(), c.bounds.has_value());
        if (!range)
            continue;
        EXPECT_EQ(range->low, c.bounds->first);
        EXPECT_EQ(range->high, c.bounds->second);
        if (range->low < 0 || range->high == kMax)
            continue;
        // The first and last seconds inside lie on the chosen days, the seconds just outside on the days around.
        const QDate first = std::min(c.start.date(), c.end.date());
        const QDate last = std::max(c.start.date(), c.end.date());
        EXPECT_EQ(LocalDateTimeOf(range->low).date(), first.addDays(-1));
        EXPECT_EQ(LocalDateTimeOf(range->low + 1).date(), first);
        EXPECT_EQ(LocalDateTimeOf(range->high - 1), QDateTime(last, QTime(23, 59, 59)));
        EXPECT_EQ(LocalDateTimeOf(range->high), QDateTime(last.addDays(1), QTime(0, 0)));
    }

    // Where 00:00 comes twice, the C library's reading of it depends on the conversion before; the day still
    // begins at the first one.
    const ZoneForCase havana("America/Havana");
    for (const QDateTime& before : {Local(2024, 1, 10), Local(2024, 7, 10)}) {
        SCOPED_TRACE(before.toString(Qt::ISODate).toStdString());
        ASSERT_TRUE(ToSeconds(before));
        const auto range = RangeBounds(Local(2024, 11, 3, 12), Local(2024, 11, 3, 12));
        ASSERT_TRUE(range);
        EXPECT_EQ(range->low, 1730606399);
    }
#endif
}

// A zone whose rules changed: New York ended daylight saving on the last Sunday of October until 2006, on the first
// Sunday of November since 2007. Each year is converted with its own rules, the date text too.
TEST(Dates, EachYearHasItsOwnRules) {
#ifdef _WIN32
    // The system zone comes from Wine's host side: store_dates_tests_new_york runs this in New York.
    if (LocalDateTimeOf(1705320000) != Local(2024, 1, 15, 7) || LocalDateTimeOf(1720008000) != Local(2024, 7, 3, 8))
        GTEST_SKIP() << "needs the system zone America/New_York (Eastern Time)";
#else
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/America/New_York")));
    const ZoneForCase zone("America/New_York");
#endif
    const struct {
        qint32 time;
        QDateTime local;
    } cases[] = {
        {1162382400, Local(2006, 11, 1, 7)}, // standard time since 29 October; this year's rule would say summer
        {1143892800, Local(2006, 4, 1, 7)},  // summer time from 2 April only
        {1193918400, Local(2007, 11, 1, 8)}, // summer time until 4 November
        {1174392000, Local(2007, 3, 20, 8)}, // summer time since 11 March
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(LocalDateTimeOf(c.time), c.local);
        EXPECT_EQ(ToSeconds(c.local), qint64(c.time));
        std::tm local{};
        ASSERT_TRUE(MessageDateFormat::LocalTimeOf(c.time, local));
        EXPECT_EQ(MessageDateFormat::System().FormatLocal(local), FormatMessageDate(c.time));
        EXPECT_EQ(local.tm_hour, c.local.time().hour());
    }
    // 29 October 2006 had 25 hours; the day after began at 05:00 UTC.
    const auto range = RangeBounds(Local(2006, 10, 29, 12), Local(2006, 10, 29, 12));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->low, 1162094399);
    EXPECT_EQ(range->high, 1162184400);
}

TEST(Dates, MessageTimeToLocalDateTime) {
    EXPECT_EQ(LocalDateTimeOf(0), Local(1970, 1, 1, 1));
    EXPECT_EQ(LocalDateTimeOf(1711846800).time(), QTime(3, 0));
    EXPECT_EQ(LocalDateTimeOf(1711846799).time(), QTime(1, 59, 59));
    EXPECT_EQ(LocalDateTimeOf(kMax), Local(2038, 1, 19, 4, 14, 7));
    EXPECT_FALSE(LocalDateTimeOf(-1).isValid());
    EXPECT_FALSE(LocalDateTimeOf(std::numeric_limits<qint32>::min()).isValid());
    for (qint32 t : {0, 1705273200, 1711846799, 1711846800, 1729987199, 1729994400, kMax})
        EXPECT_EQ(ToSeconds(LocalDateTimeOf(t)), qint64(t)) << t;
}

} // namespace
