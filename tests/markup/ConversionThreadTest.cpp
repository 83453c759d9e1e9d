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
