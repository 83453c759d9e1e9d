/*
 * Checks that comparing the byte keys from SystemSortKeys orders texts just as a case-insensitive
 * QCollator does for the same locale. Key fetches one text's key, and the test compares the keys
 * of every pair of sample texts in five locales. Where the platform gives no keys, it checks only
 * that the object reports itself invalid.
 */
#include "platform/SortKeys.h"

#include <QCollator>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A text's key, asked for with too little room first, as the sort asks for long texts.
std::vector<uint8_t> Key(const SystemSortKeys& keys, const QString& text) {
    std::vector<uint8_t> key(1);
    int length = keys.Write(text, key.data(), int(key.size()));
    // A length equal to the room also counts as too little: the second call must return less than
    // the room the first one asked for, so if a key takes 9 bytes, the first call has to answer at
    // least 10.
    if (length >= int(key.size())) {
        key.resize(size_t(length));
        length = keys.Write(text, key.data(), int(key.size()));
        EXPECT_LT(length, int(key.size())) << text.toStdString();
    }
    // Cuts off the unused room, since leftover bytes would take part in the vector comparison; a
    // negative length becomes an empty key.
    key.resize(size_t(std::max(length, 0)));
    return key;
}

// Slovak is a locale Qt's collator on Windows does not name itself: it compares in the user's default locale there.
TEST(SystemSortKeys, KeysOrderTextsAsQtsCollator) {
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Swedish, QLocale::Sweden),
                               QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::Slovak, QLocale::Slovakia)};
#ifndef _WIN32
    EXPECT_FALSE(SystemSortKeys(locales[1]).valid());
    // The skip returns from the test, so the loops below don't run here.
    GTEST_SKIP() << "only Windows' collation gives keys; elsewhere the sort uses ICU's";
#endif
    const QString texts[] = {QString(),
                             QStringLiteral("a"),
                             QStringLiteral("B"),
                             QStringLiteral("b"),
                             QString::fromUtf8("\xc3\xa4"),
                             QString::fromUtf8("\xc3\x84pfel"),
                             QStringLiteral("apfel"),
                             QStringLiteral("Zebra"),
                             QString::fromUtf8("\xc3\xa5s"),
                             QString::fromUtf8("\xc4\xb1"),
                             QStringLiteral("I"),
                             QStringLiteral("10"),
                             QStringLiteral("9"),
                             QStringLiteral("a-b"),
                             QStringLiteral("ab"),
                             QStringLiteral("co-op"),
                             QStringLiteral("coop"),
                             QStringLiteral("chata"),
                             QStringLiteral("hrad"),
                             QString::fromUtf8("\xc5\xa1tyri"),
                             QString::fromUtf8("\xc2\xbd"),
                             QString::fromUtf8("\xf0\x9f\x98\x80 smile"),
                             QString(300, u'x') + QStringLiteral("y")};
    for (const QLocale& locale : locales) {
        const SystemSortKeys keys(locale);
        ASSERT_TRUE(keys.valid()) << locale.name().toStdString();
        QCollator collator(locale);
        // Makes "B" and "b" equal for the collator, so their keys must match byte for byte.
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (const QString& a : texts) {
            // Runs over both orders of each pair and each text against itself, so symmetry and
            // equality are checked too.
            for (const QString& b : texts) {
                const std::vector<uint8_t> ka = Key(keys, a), kb = Key(keys, b);
                const int byKey = ka < kb ? -1 : (kb < ka ? 1 : 0);
                const int byQt = collator.compare(a, b);
                // Only the sign of the collator's result counts: 5 becomes 1 - 0 = 1, and -3
                // becomes 0 - 1 = -1.
                EXPECT_EQ(byKey, (byQt > 0) - (byQt < 0))
                    << locale.name().toStdString() << ": " << a.toStdString() << " / " << b.toStdString();
            }
        }
    }
}

} // namespace
