#include "store/Dates.h"
#include "tests/store/BerlinTime.h"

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

TEST(Dates, RangeOfTwoDateTimes) {
    struct Case {
        const char* what;
        QDateTime start;
        QDateTime end;
        std::optional<std::pair<qint32, qint32>> bounds;
    };
    const Case cases[] = {
        {"same date-time: from the day's start, its seconds kept", Local(2024, 1, 15, 18, 30, 7),
         Local(2024, 1, 15, 18, 30, 7), std::pair{1705273207, 1705339807}},
        {"equal to the second", Local(2024, 1, 15, 18, 30, 7, 100), Local(2024, 1, 15, 18, 30, 7, 900),
         std::pair{1705273207, 1705339807}},
        {"ordered", Local(2024, 1, 15, 12), Local(2024, 3, 31, 3), std::pair{1705316400, 1711846800}},
        {"reversed", Local(2024, 3, 31, 3), Local(2024, 1, 15, 12), std::pair{1705316400, 1711846800}},
        {"start before 1900", Local(1850, 5, 5, 12), Local(2024, 1, 15, 12), std::pair{0, 1705316400}},
        {"end in 2040", Local(2024, 1, 15, 12), Local(2040, 1, 1), std::pair{1705316400, kMax}},
        {"start in 1950", Local(1950, 1, 1), Local(2024, 1, 15, 12), std::nullopt},
        {"end in 1950", Local(2024, 1, 15, 12), Local(1950, 1, 1), std::nullopt},
        {"same date-time in 1950", Local(1950, 1, 1, 5), Local(1950, 1, 1, 5), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto range = RangeBounds(c.start, c.end);
        ASSERT_EQ(range.has_value(), c.bounds.has_value());
        if (range) {
            EXPECT_EQ(range->low, c.bounds->first);
            EXPECT_EQ(range->high, c.bounds->second);
        }
    }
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
