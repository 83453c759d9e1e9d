#include "markup/ConversionThread.h"
#include "markup/MarkupText.h"

#include <gtest/gtest.h>

// Every text handed over comes back converted under its index, in the order added: a few on the caller's thread,
// many through the conversion thread.
TEST(MarkupConversionThread, HandsBackEveryTextInOrder) {
    for (const int count : {0, 3, 5000}) {
        SCOPED_TRACE(count);
        std::vector<int> indexes;
        bool allConverted = true;
        MarkupConversionThread conversion([&](int index, QString& text) {
            indexes.push_back(index);
            allConverted = allConverted && text == QStringLiteral("%1 & :)").arg(index / 2);
        });
        for (int i = 0; i < count; ++i)
            conversion.Add(i * 2, QStringLiteral("<b>%1</b> &amp; <ss type=\"smile\">:)</ss>").arg(i));
        conversion.Finish();
        ASSERT_EQ(int(indexes.size()), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(indexes[size_t(i)], i * 2);
        EXPECT_TRUE(allConverted);
    }
}

// A load that stops lets go of the conversion without finishing it.
TEST(MarkupConversionThread, StopsWithoutFinish) {
    MarkupConversionThread conversion([](int, QString&) {});
    for (int i = 0; i < 5000; ++i)
        conversion.Add(i, QStringLiteral("<b>x</b>"));
}

// The loader keeps a share of each text it hands over and has the converted text written into it: a text that is
// shared with anything else must never be written into.
TEST(MarkupConversionThread, WritesOnlyIntoTextsNothingElseShares) {
    for (const int count : {3, 5000}) {
        SCOPED_TRACE(count);
        std::vector<QString> kept{size_t(count)};
        std::vector<QString> elsewhere;
        MarkupConversionThread conversion([&](int index, QString& text) { TakeInto(kept[size_t(index)], text); });
        for (int i = 0; i < count; ++i) {
            kept[size_t(i)] = QStringLiteral("<b>%1</b> it&apos;s").arg(i);
            if (i % 3 == 0)
                elsewhere.push_back(kept[size_t(i)]);
            conversion.Add(i, kept[size_t(i)]);
        }
        conversion.Finish();
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(kept[size_t(i)], QStringLiteral("%1 it's").arg(i));
        for (size_t k = 0; k < elsewhere.size(); ++k)
            ASSERT_EQ(elsewhere[k], QStringLiteral("<b>%1</b> it&apos;s").arg(k * 3));
    }
    // A text longer than the memory kept takes its own.
    QString kept(QStringLiteral("ab"));
    kept.squeeze();
    QString longer(QStringLiteral("a longer text than was kept"));
    TakeInto(kept, longer);
    EXPECT_EQ(kept, QStringLiteral("a longer text than was kept"));
}
