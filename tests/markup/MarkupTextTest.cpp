/*
 * Checks how stored message markup turns into the text shown to a reader. A table pairs markup
 * with its expected text, and markup that is not well-formed must come back whole, without a
 * partial conversion. Further tests cover long messages, characters above U+FFFF and plain text,
 * which must be handed back without a copy. The last test reads the same texts by up to three
 * routes, MarkupToText alone, MarkupToText with a tag in front and ReadQuickly, and requires their
 * answers to match.
 */
#include "markup/MarkupText.h"
#include "markup/QuickReading.h"

#include <gtest/gtest.h>

namespace {

// The name appears in the title, the link's surroundings and OriginalName, but the expected
// "[File: report.pdf]" takes it from the v attribute of OriginalName. None of the text inside the
// element may show.
const QString kFile =
    QStringLiteral("<URIObject type=\"File.1\" uri=\"https://files.example/1\"><Title>Title: report.pdf</Title>"
                   "To view this file, go to: <a href=\"https://files.example/1\">https://files.example/1</a>"
                   "<OriginalName v=\"report.pdf\"/><FileSize v=\"1234\"/></URIObject>");

QString Call(const QString& parts) {
    return QStringLiteral("<partlist type=\"ended\" alt=\"\">%1</partlist>").arg(parts);
}

// The duration is text in seconds, so a case can also pass values that are no usable number.
// Fractions are cut off, not rounded: 59.99 gives 0:59. Hours appear only when there are some:
// 37325.5 is 10 hours, 22 minutes and 5 seconds, shown as 10:22:05. The first usable part decides,
// so an empty one, then 61, then 7 gives 1:01.
QString Part(const QString& duration) {
    return QStringLiteral("<part identity=\"bob\"><name>Bob</name><duration>%1</duration></part>").arg(duration);
}

TEST(MarkupToText, ShowsWhatTheClientShows) {
    // In the group that is not well-formed, one fault keeps the whole text as stored, readable
    // entities included: "a &amp; b&nbsp;c" keeps its &amp; too. The text "</m>x<m>" would look
    // balanced if it were set between <m> and </m>, yet it must be refused like the others.
    const struct Case {
        const char* what;
        QString markup;
        QString text;
    } cases[] = {
        {"named entities", "it&apos;s a &lt; b &amp;&amp; c, &quot;q&quot; &gt;", "it's a < b && c, \"q\" >"},
        {"numeric entities", "&#65;&#x42;&#x6a;&#00067;", "ABjC"},
        {"entity above U+FFFF", "&#x1F600; &#128512;", QString::fromUtf8("😀 😀")},
        {"entity above U+FFFF among tags", "<b>&#x1F600;</b>", QString::fromUtf8("😀")},
        {"tags dropped, nothing added", "<b>bold</b> text<i></i>!", "bold text!"},
        {"emoticon", "hi <ss type=\"smile\">:)</ss>", "hi :)"},
        {"link", "see <a href=\"https://x.example/?a=1&amp;b=2\">the label</a>.", "see the label."},
        {"quote", "<quote author=\"bob\" timestamp=\"1\">earlier words</quote> reply", "earlier words reply"},
        {"legacy quote kept as text",
         "<quote author=\"bob\"><legacyquote>[10:00] Bob: </legacyquote>old<legacyquote>\n\n&lt;&lt;&lt; "
         "</legacyquote></quote>new",
         "[10:00] Bob: old\n\n<<< new"},
        {"edit mark", "fixed<e_m ts=\"1\" a=\"alice\" t=\"61\"/>", "fixed"},
        {"edit mark with content", "<e_m a=\"x\">gone <b>too</b></e_m>after", "after"},
        {"only an edit mark", "<e_m ts=\"1\"/>", ""},
        {"file", "before " + kFile + " after", "before [File: report.pdf] after"},
        {"file name with an entity", "<URIObject><OriginalName v=\"a&amp;b.png\"/></URIObject>", "[File: a&b.png]"},
        {"file without a name", "<URIObject uri=\"x\"><Title>t</Title><OriginalName/></URIObject>", "[File]"},
        {"call", Call(Part("84.82")), "[Call, 1:24]"},
        {"call under a minute", Call(Part("59.99")), "[Call, 0:59]"},
        {"call of an hour", Call(Part("3600")), "[Call, 1:00:00]"},
        {"long call", Call(Part(" 37325.5 ")), "[Call, 10:22:05]"},
        {"call without a duration", Call("<part identity=\"bob\"><name>Bob</name></part>"), "[Call]"},
        {"unusable durations", Call(Part("soon") + Part("-5") + Part("inf")), "[Call]"},
        {"first usable duration", Call(Part("") + Part("61") + Part("7")), "[Call, 1:01]"},
        {"any partlist is a call", "<partlist type=\"started\"><part><duration>5</duration></part></partlist>",
         "[Call, 0:05]"},
        {"line breaks as stored", "<b>a</b>\r\nb\rc\nd\r\n\r\n", "a\r\nb\rc\nd\r\n\r\n"},
        {"line breaks with entities only", "x &amp;\r\ny\rz", "x &\r\ny\rz"},
        // Not well-formed: as it stands, whole.
        {"stray <", "a < b && c", "a < b && c"},
        {"stray &", "Tom & Jerry", "Tom & Jerry"},
        {"unknown entity", "a &amp; b&nbsp;c", "a &amp; b&nbsp;c"},
        {"unknown entity among tags", "<b>x</b>&nbsp;", "<b>x</b>&nbsp;"},
        {"entity without ;", "&amp b", "&amp b"},
        {"no character", "&#0; &#xD800; &#X41; &#x110000;", "&#0; &#xD800; &#X41; &#x110000;"},
        {"unclosed tag", "<b>never closed", "<b>never closed"},
        {"crossed tags", "<b><i>x</b></i>", "<b><i>x</b></i>"},
        {"broken tag", "<b x=>y</b>", "<b x=>y</b>"},
        {"escape from the fragment", "</m>x<m>", "</m>x<m>"},
        {"lone surrogate", QStringLiteral("<b>x</b>") + QChar(0xD800), QStringLiteral("<b>x</b>") + QChar(0xD800)},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing case by its
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(MarkupToText(c.markup), c.text) << c.what;
}

// U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower ten,
// 0x200, to 0xDC00, which gives the two units expected here.
TEST(MarkupToText, SurrogatePairFromAnEntity) {
    const QString text = MarkupToText("&#x1F600;");
    // Fatal, because the lines below index both units.
    ASSERT_EQ(text.size(), 2);
    EXPECT_EQ(text[0].unicode(), 0xD83D);
    EXPECT_EQ(text[1].unicode(), 0xDE00);
}

TEST(MarkupToText, PlainTextIsReturnedItself) {
    // A > or ; alone is not markup. The null and the empty string must pass the same check as the
    // others.
    for (const QString& plain : {QString("just words > here; fine"), QString(), QString(""), QString(5000, u'x')}) {
        const QString text = MarkupToText(plain);
        EXPECT_EQ(text, plain);
        // Equal pointers show that the result shares the argument's buffer: converting plain text
        // costs no allocation.
        EXPECT_EQ(text.constData(), plain.constData());
    }
}

TEST(MarkupToText, LongMessage) {
    QString markup;
    QString expected;
    // Both strings grow together until the markup reaches 20000 characters. The edit mark vanishes
    // but the space before it stays, so the first line is expected as "w0 & " and a line break.
    for (int i = 0; markup.size() < 20000; ++i) {
        markup += QStringLiteral("<b>w%1</b> &amp; <e_m/>\n").arg(i);
        expected += QStringLiteral("w%1 & \n").arg(i);
    }
    EXPECT_EQ(MarkupToText(markup), expected);
    // Broken at its very end: still whole.
    markup += '<';
    EXPECT_EQ(MarkupToText(markup), markup);
}

// Text holding entities but no tag is decoded without the parser; the parser must agree on every such text.
TEST(MarkupToText, EntitiesAloneReadAsTheParserReadsThem) {
    // This tag adds no text of its own, but its presence sends whatever follows it through the
    // parser.
    const QString tag = "<x/>";
    const QString texts[] = {
        "it&apos;s",
        "&#65;&#x1f600;&#x1F600;",
        "&#X41;",
        "&#1;",
        "&#x110000;",
        "&#99999999999999999999;",
        "&nbsp;",
        "a & b",
        "&",
        "&amp",
        "&;",
        "&#;",
        "&#x;",
        "&amp;]]>",
        "]]&gt;",
        "&amp;\r\n\r",
        "&#13;&#10;",
        QStringLiteral("&amp;\x01"),
        QStringLiteral("no markup, \x01 ]]> as stored"),
        QStringLiteral("&amp;") + QChar(0xFFFE),
        QStringLiteral("&amp;") + QChar(0xDC00),
        QStringLiteral("&amp;") + QChar(0xD83D) + QChar(0xDE00),
    };
    for (const QString& text : texts) {
        const QString quick = MarkupToText(text);
        // For "it&apos;s" both calls give "it's". For "&nbsp;" the first gives the text unchanged
        // and this one "<x/>&nbsp;", since a refusal also keeps the tag.
        const QString parsed = MarkupToText(tag + text);
        // Refused text stands as stored: then the parser's answer is the text with the tag.
        EXPECT_EQ(parsed, quick == text ? tag + text : quick) << text.toStdString();
        // The loader's quick reading of the five named entities gives the same text, or leaves it to the parser.
        QString read;
        const QuickReading reading = ReadQuickly(text, read);
        // ForParser is no answer, so there is nothing to compare. With AsStored the output was not
        // written, and the stored text itself is the answer.
        if (reading != QuickReading::ForParser) {
            EXPECT_EQ(reading == QuickReading::Read ? read : text, quick) << text.toStdString();
        }
    }
    // The loop above would also pass if ReadQuickly left everything to the parser, so these texts
    // must really be read. Decoding happens once only: "&amp;lt;" becomes "&lt;", not "<".
    for (const char* named : {"it&apos;s &quot;q&quot; a &lt; b &amp;&amp; c &gt; d", "&amp;lt;", "x&amp;"}) {
        QString text;
        ASSERT_EQ(ReadQuickly(QString::fromUtf8(named), text), QuickReading::Read) << named;
        EXPECT_EQ(text, MarkupToText(QString::fromUtf8(named))) << named;
    }
}

} // namespace
