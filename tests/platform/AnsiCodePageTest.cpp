#include "platform/AnsiCodePage.h"

#include <QString>
#include <gtest/gtest.h>
#include <string_view>
#ifdef _WIN32
#include <windows.h>
#endif

using namespace std::literals;

namespace {

#ifdef _WIN32
struct Case {
    unsigned page;
    std::u16string_view text;
    char defaultChar;
    QByteArray bytes;
    bool used;
};

void Check(const Case& c) {
    const QStringView text(c.text.data(), qsizetype(c.text.size()));
    SCOPED_TRACE(std::to_string(c.page) + ": " + text.toString().toStdString());
    bool used = false;
    const QByteArray bytes = ToCodePage(text, c.page, c.defaultChar, used);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(bytes.toHex(' '), c.bytes.toHex(' '));
}

// The system's own conversion, in a code page that takes a replacement character and in one that takes none.
TEST(ToCodePage, ReplacementsAreReported) {
    const Case cases[] = {
        {1252, u"caf\u00e9"sv, '?', "caf\xe9", false},
        {1252, u"a\u0142b"sv, '#', "a#b", true}, // the best fit would be "l"
        {1252, u"a\u0142b"sv, 0, "a?b", true},
        {1252, u"\u20ac\u2019"sv, '#', "\x80\x92", false},
        {1252, u"ab\0cd"sv, '#', "ab", false},
        {65001, u"x\u0142"sv, '#', "x\xc5\x82", false},
        {65001, u"x\xd800y"sv, '#', "x\xef\xbf\xbdy", true},
        {65000, u"a+\u0142"sv, '#', "a+-+AUI-", false}, // UTF-7, like UTF-8, refuses a replacement argument
    };
    for (const Case& c : cases)
        Check(c);
}

// GB18030 and ISO-2022-JP take no replacement character either: they convert, and what ISO-2022-JP lacks is still
// reported. Wine has neither code page.
TEST(ToCodePage, MultiByteCodePagesWithoutReplacementCharacterConvert) {
    if (!IsValidCodePage(54936) || !IsValidCodePage(50220))
        GTEST_SKIP() << "the system has no GB18030 (54936) or ISO-2022-JP (50220) conversion";
    const Case cases[] = {
        {54936, u"\u4e2d\u6587 x"sv, '#', "\xd6\xd0\xce\xc4 x", false},
        {54936, u"\u0142"sv, '#', "\x81\x30\x92\x30", false}, // four bytes: GB18030 has every character
        {50220, u"abc"sv, '#', "abc", false},
    };
    for (const Case& c : cases)
        Check(c);
    bool used = false;
    const QByteArray bytes = ToCodePage(QString::fromUtf16(u"a\u0142b"), 50220, '#', used);
    EXPECT_TRUE(used);
    EXPECT_TRUE(bytes.startsWith('a')) << bytes.toHex(' ').constData();
}
#endif

} // namespace
