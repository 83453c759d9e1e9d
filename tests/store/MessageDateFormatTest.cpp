/*
 * Checks the text that a message timestamp is turned into, against two yardsticks: literal strings
 * for a few well-known locales, and QLocale itself for all locales Qt knows. Reference builds
 * QLocale's answer from the local date-time that LocalDateTimeOf gives, and the same kSamples feed
 * both the system-locale test and the sweep over all locales. The expected values hold in Berlin
 * time, so the global environment has to be in place before a test converts a timestamp.
 */
#include "store/MessageDateFormat.h"
#include "store/Dates.h"
#include "tests/store/BerlinTime.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace {

// GoogleTest owns the registered environment and sets it up before the first test runs; the
// variable exists so that registration happens during static initialisation.
const auto* const kZone = ::testing::AddGlobalTestEnvironment(new BerlinTime);

// Local times in Europe/Berlin (2024-01-15 unless said otherwise).
constexpr qint32 kMidnight = 1705273200;      // 00:00:00
constexpr qint32 kAfterMidnight = 1705273205; // 00:00:05
constexpr qint32 kNoon = 1705316400;          // 12:00:00
constexpr qint32 kEvening = 1705339807;       // 18:30:07
// Chosen for edges of the local day as well as plain times: 1705359599 is 23:59:59 on 15 January
// 2024, 1262300400 is exactly midnight on 1 January 2010, and 1711846799 and 1711846800 lie on
// either side of the change to summer time.
const qint32 kSamples[] = {0,          kMidnight,  kAfterMidnight, kNoon,      kEvening,   1705359599,
                           1711846799, 1711846800, 1729987199,     1729994400, 946681199,  1000000000,
                           1234567890, 1262300400, 2147483647,     86399,      1709251199, 1735689599};

// What QLocale itself writes: the short date, and the time of day unless it is midnight.
QString Reference(const QLocale& locale, qint32 timestamp) {
    const QDateTime local = LocalDateTimeOf(timestamp);
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    // Local midnight shows the date alone, so kMidnight gives "1/15/24" in en_US while five
    // seconds later gives "1/15/24 12:00:05 AM".
    if (local.time() != QTime(0, 0))
        text += u' ' + locale.toString(local.time(), MessageDateFormat::TimeOfDayPattern(locale));
    return text;
}

TEST(FormatMessageDate, SystemLocaleShortDateAndTimeOfDay) {
    for (qint32 t : kSamples)
        EXPECT_EQ(FormatMessageDate(t), Reference(QLocale::system(), t)) << t;
    EXPECT_EQ(FormatMessageDate(kMidnight), QLocale::system().toString(QDate(2024, 1, 15), QLocale::ShortFormat));
    EXPECT_EQ(FormatMessageDate(-1), "Invalid DateTime");
    EXPECT_EQ(FormatMessageDate(std::numeric_limits<qint32>::min()), "Invalid DateTime");
}

TEST(FormatMessageDate, KnownLocales) {
    struct Case {
        const char* locale;
        qint32 timestamp;
        QString text;
    };
    const Case cases[] = {
        {"en_US", kEvening, "1/15/24 6:30:07 PM"}, {"en_US", kAfterMidnight, "1/15/24 12:00:05 AM"},
        {"en_US", kNoon, "1/15/24 12:00:00 PM"},   {"en_US", kMidnight, "1/15/24"},
        {"de_DE", kEvening, "15.01.24 18:30:07"},  {"de_DE", kMidnight, "15.01.24"},
        {"C", kEvening, "15 Jan 2024 18:30:07"},   {"C", 0, "1 Jan 1970 01:00:00"},
        {"en_US", -5, "Invalid DateTime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const MessageDateFormat format{QLocale(c.locale)};
        // Without this check a locale that fell back to QLocale could still produce the right
        // text, and the table would go untested.
        EXPECT_TRUE(format.IsTabled());
        EXPECT_EQ(format.Format(c.timestamp), c.text);
    }
}

TEST(FormatMessageDate, TimeOfDayPatternDropsTheZone) {
    struct Case {
        const char* locale;
        QString pattern;
    };
    const Case cases[] = {
        {"C", "HH:mm:ss"},       {"en_US", "h:mm:ss AP"},   {"de_DE", "HH:mm:ss"},
        {"sq_AL", "h:mm:ss AP"}, {"eu_ES", "HH:mm:ss"},     {"my_MM", "HH:mm:ss"},
        {"yue_HK", "APh:mm:ss"}, {"fr_CH", "HH.mm:ss 'h'"}, {"nds_DE", "'Klock' H.mm:ss"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageDateFormat::TimeOfDayPattern(QLocale(c.locale)), c.pattern) << c.locale;
}

TEST(FormatMessageDate, TablesAgreeWithQLocaleInEveryLocale) {
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    int tabled = 0;
    for (const QLocale& locale : locales) {
        const MessageDateFormat format(locale);
        tabled += format.IsTabled() ? 1 : 0;
        // An ASSERT stops at the first mismatch instead of repeating a broken locale's error for
        // the remaining samples and locales.
        for (qint32 t : kSamples)
            ASSERT_EQ(format.Format(t), Reference(locale, t)) << locale.name().toStdString() << " " << t;
    }
    // Falling back to QLocale is exact but slow; nearly every locale should be tabled.
    EXPECT_GE(tabled, int(locales.size()) * 95 / 100) << tabled << " of " << locales.size();
}

} // namespace
