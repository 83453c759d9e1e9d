/*
 * Holds ReadQuickly to the answers of MarkupToText, which serves as the reference. One helper runs
 * a text through both and checks what each of the three results promises; the tests feed it common
 * markup, markup that must be left alone, random mixtures and a long message. Agreement alone
 * would also hold if nothing were ever read quickly, so the tests check as well whether a text was
 * taken.
 */
#include "markup/QuickReading.h"
#include "markup/MarkupText.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Whatever the quick reading takes, the parser reads the same; what it leaves, it leaves untouched.
void ExpectParserAgrees(const QString& markup, bool* read = nullptr) {
    // Starts null so that the check below can tell an untouched string from one that was written:
    // even an assigned empty string would no longer be null.
    QString text;
    const QuickReading reading = ReadQuickly(markup, text);
    if (reading == QuickReading::Read)
        EXPECT_EQ(text, MarkupToText(markup)) << markup.toStdString();
    else
        EXPECT_TRUE(text.isNull()) << "written although not read: " << markup.toStdString();
    // AsStored claims that the text needs no conversion, so the parser's route must return it
    // unchanged.
    if (reading == QuickReading::AsStored) {
        EXPECT_EQ(MarkupToText(markup), markup) << markup.toStdString();
    }
    // Only Read counts as taken; AsStored and ForParser both report false.
    if (read != nullptr)
        *read = reading == QuickReading::Read;
}

TEST(ReadQuickly, TakesTheCommonMarkupAsTheParserReadsIt) {
    // Besides plain tags, these hold a > inside a quoted value, single quotes, an empty value,
    // white space before the closing >, and nested elements of the same name.
    const char* common[] = {
        "hi <ss type=\"smile\">:)</ss> it&apos;s &quot;fine&quot;",
        "see <a href=\"https://x.example/p/1?id=2&amp;lang=en\">https://x.example/p/1?id=2&amp;lang=en</a>",
        "<quote author=\"bob\" authorname=\"Bob\" conversation=\"#a/$b;1\" guid=\"x1\" "
        "timestamp=\"5\"><legacyquote>[5] "
        "Bob: </legacyquote>old words<legacyquote>\n\n&lt;&lt;&lt; </legacyquote></quote>new",
        "<files alt=\"sent file &quot;a.pdf&quot;\"><file size=\"10\" index=\"0\" tid=\"7\">a.pdf</file></files>",
        "<b>bold</b> <i >x</i\n> <s/> <br />\r\nnext",
        "<a href='single &apos;quoted&apos;' title=\"a > b\">t</a>",
        "<x.y-z_1 a-b.c_d=\"\">deep <p><p><p>er</p></p></p></x.y-z_1>",
    };
    for (const char* markup : common) {
        bool read = false;
        ExpectParserAgrees(QString::fromUtf8(markup), &read);
        EXPECT_TRUE(read) << markup;
    }
}

TEST(ReadQuickly, LeavesToTheParserWhatItDoesNotJudge) {
    // Being left to the parser does not mean being malformed. "<b>&#65;</b>" is well-formed and
    // the parser decodes it, while "<b>x</i>" is refused there and stays as stored. Edit marks,
    // files and calls are here because their content is dropped or replaced, not just stripped of
    // tags.
    const char* others[] = {
        "fixed<e_m ts=\"1\"/>",
        "<URIObject><OriginalName v=\"a.pdf\"/></URIObject>",
        "<partlist><part><duration>5</duration></part></partlist>",
        "<b><e_m/></b>",
        "<b>&#65;</b>",
        "<b>&nbsp;</b>",
        "<a href=\"&#65;\">x</a>",
        "<!-- note -->x",
        "<![CDATA[x]]>",
        "<?pi x?>",
        "<ns:b>x</ns:b>",
        "<b a=\"1\" a=\"2\">x</b>",
        "<b a=\"1\"c=\"2\">x</b>",
        "<b a=1>x</b>",
        "<b a=\"x<y\">x</b>",
        "<b\r>x</b>",
        "<b a=\"\r\">x</b>",
        "<1b>x</1b>",
        "<b>x</i>",
        "<b>never closed",
        "closed</b>",
        "</m>x<m>",
        "<b>x</b> ]]> y",
        "<b>x</b>\x01",
        "<b / >",
        "<b",
        "<b a=\"open",
        "a < b",
    };
    for (const char* markup : others) {
        bool read = true;
        ExpectParserAgrees(QString::fromUtf8(markup), &read);
        EXPECT_FALSE(read) << markup;
    }
    // Lone surrogates are appended as QChar because decoding UTF-8 cannot produce them. Only
    // agreement is asked for, not which route reads the text.
    ExpectParserAgrees(QStringLiteral("<b>x</b>") + QChar(0xD800));
    ExpectParserAgrees(QStringLiteral("<b t=\"") + QChar(0xDC00) + QStringLiteral("\">x</b>"));
}

// Pieces strung together at random: every text the quick reading takes, the parser must read the same.
TEST(ReadQuickly, AgreesWithTheParserOnMixedPieces) {
    // Opening and closing tags are separate pieces, so a mixture may come out balanced, crossed or
    // unclosed. The two lone units and the control character make some texts unfit for XML.
    const QString pieces[] = {
        "<b>",
        "</b>",
        "<i>",
        "</i>",
        "<b/>",
        "<a href=\"u?a=1&amp;b=2\">",
        "</a>",
        "<ss type='smile'>",
        "</ss>",
        "<quote a=\"1\" b='2'>",
        "</quote>",
        "<legacyquote>",
        "</legacyquote>",
        "<e_m/>",
        "<b a=\"1\" a=\"2\">",
        "<b\n\tc = \"3\" >",
        "</b >",
        "<b x=\">\">",
        "&apos;",
        "&lt;",
        "&gt;",
        "&amp;",
        "&quot;",
        "&#65;",
        "&nbsp;",
        "&",
        "<",
        ">",
        "]",
        "]]",
        "\r",
        "\n",
        "\t",
        " ",
        "x",
        "word",
        QString::fromUtf8("é"),
        QString::fromUtf8("😀"),
        QString(QChar(0xD800)),
        QString(QChar(0x1)),
        QString(QChar(0xFFFE)),
        "<!-- c -->",
        "<1>",
        "<m>",
        "</m>",
        "'",
        "\"",
        "=",
        "/",
    };
    const int count = int(std::size(pieces));
    std::mt19937 random(20261217); // the same texts on every run
    int read = 0;
    for (int round = 0; round < 100000; ++round) {
        QString markup;
        // One to twelve pieces. The engine's output is fixed by the C++ standard, and a plain
        // remainder keeps the texts the same with every standard library, which the standard
        // distributions do not promise.
        const int length = 1 + int(random() % 12);
        for (int k = 0; k < length; ++k)
            markup += pieces[random() % unsigned(count)];
        bool taken = false;
        ExpectParserAgrees(markup, &taken);
        read += taken ? 1 : 0;
        // Stops at the first text that disagrees, so one fault does not print thousands of
        // messages.
        if (HasFailure())
            return;
    }
    // The mix must reach the quick reading often enough to test it.
    EXPECT_GT(read, 2000);
}

// Markup is looked for several characters at a time: it must be found at every place, the last ones included.
TEST(ReadQuickly, FindsMarkupAtEveryPlace) {
    // Covers each split of 0 to 24 characters around the markup, 325 in all, so the entity is met
    // at every offset and with every length of rest in that range.
    for (int length = 0; length <= 24; ++length)
        for (int at = 0; at <= length; ++at) {
            // The filler before the entity is outside ASCII and the one after it inside. Length 3
            // with at 1 gives "é&lt;xx", to be read as "é<xx".
            const QString before(at, QChar(0xE9)), after(length - at, u'x');
            QString text;
            ASSERT_EQ(ReadQuickly(before + "&lt;" + after, text), QuickReading::Read) << length << " " << at;
            EXPECT_EQ(text, before + "<" + after) << length << " " << at;
            // A character the parser refuses, in a text that also holds markup, leaves it to the parser.
            EXPECT_EQ(ReadQuickly(before + QChar(0x1) + after + "&amp;", text), QuickReading::ForParser)
                << length << " " << at;
        }
}

TEST(ReadQuickly, LongMessage) {
    QString markup;
    for (int i = 0; markup.size() < 20000; ++i)
        markup += QStringLiteral("<b>w%1</b> it&apos;s <ss type=\"smile\">:)</ss>\n").arg(i);
    // Length alone must not send a message to the parser: the whole text has to be taken quickly.
    bool read = false;
    ExpectParserAgrees(markup, &read);
    EXPECT_TRUE(read);
}

} // namespace
