#include "tests/search_sort/SortSearchForTests.h"

#include <QChar>
#include <gtest/gtest.h>
#include <random>

namespace {

// The scan as plainly as it can be written: every position, every unit, the platform's one-unit case mappings.
bool ReferenceContains(const QString& haystack, const QString& loweredNeedle) {
    if (loweredNeedle.isEmpty())
        return false;
    const QChar lower = loweredNeedle[0].toLower();
    const QChar upper = lower.toUpper();
    for (qsizetype p = 0; p < haystack.size() && haystack[p] != QChar(0); ++p) {
        if (haystack[p] != lower && haystack[p] != upper)
            continue;
        qsizetype k = 1;
        for (; k < loweredNeedle.size(); ++k) {
            const QChar h = p + k < haystack.size() ? haystack[p + k] : QChar(0);
            const QChar n = loweredNeedle[k];
            if (h != n && h.toLower() != n.toLower())
                break;
        }
        if (k == loweredNeedle.size())
            return true;
    }
    return false;
}

QString Lowered(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        c = c.toLower();
    return out;
}

} // namespace

TEST(ContainsNoCase, CaseRulesOfSingleCharacters) {
    struct Case {
        const char16_t* haystack;
        const char16_t* needle;
        bool found;
    } const cases[] = {
        {u"Hello World", u"world", true},
        {u"Hello World", u"WORLD", true},
        {u"Hello World, this is a longer line of text", u"LINE OF", true}, // past the first block of units
        {u"abcxyz", u"xyz", true},                                         // needle at the very end
        {u"abcxy", u"xyz", false},                                         // haystack ends inside the needle
        {u"ababac", u"abac", true},                                        // partial match first, real one later
        {u"ab", u"abc", false},
        {u"\u00c4rger", u"\u00e4R", true},                                                         // Ä/ä
        {u"\u03a3\u039f\u03a6\u0399\u0391", u"\u03c3\u03bf\u03c6", true},                          // Σ/σ
        {u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", u"\u041c\u0418\u0420", true}, // Cyrillic
        {u"\u03a3", u"\u03c2", true},    // final sigma: its upper-case form is Σ
        {u"a\u03a3", u"a\u03c2", false}, // but Σ lowers to σ, not ς
        {u"\u0130", u"i", false},        // dotted capital I is neither i nor I
        {u"x\u0130", u"xi", false},      // it has no one-unit lower-case form either
        {u"x\u212a", u"xk", true},       // Kelvin sign lower-cases to an ASCII k after the first unit
        {u"\u212a", u"k", false},        // but is neither k nor K as the first
        {u"I", u"\u0131", true},         // dotless ı upper-cases to I
        {u"i", u"\u0131", false},
        {u"\u0131", u"i", false},
        {u"  two  spaces", u"  ", true},
        {u"", u"a", false},
        {u"abc", u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainsNoCase(c.haystack, c.needle), c.found)
            << QString::fromUtf16(c.haystack).toStdString() << " / " << QString::fromUtf16(c.needle).toStdString();
        EXPECT_EQ(ReferenceContains(QString::fromUtf16(c.haystack), QString::fromUtf16(c.needle)), c.found);
    }
    EXPECT_FALSE(ContainsNoCase(nullptr, u"a"));
    EXPECT_FALSE(ContainsNoCase(u"abc", nullptr));
}

TEST(SearchBodies, SameMatchesAndOrderAsAPlainScan) {
    const QStringList words = {QStringLiteral("hello"),
                               QStringLiteral("World"),
                               QStringLiteral("HELLO"),
                               QStringLiteral("two"),
                               QStringLiteral("words"),
                               QStringLiteral("Stra\u00dfe"),
                               QStringLiteral("\u00c4rger"),
                               QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442"),
                               QStringLiteral("\u0130stanbul"),
                               QStringLiteral("&amp;"),
                               QStringLiteral("<b>bold</b>"),
                               QStringLiteral("e"),
                               QStringLiteral("  ")};
    std::mt19937 random(7);
    // Enough records for the two-thread scan.
    std::vector<MessageData> records(30011);
    for (MessageData& record : records) {
        const int count = int(random() % 14);
        for (int w = 0; w < count; ++w) {
            if (w)
                record.body += random() % 5 ? QChar(u' ') : QChar(u'-');
            record.body += words[int(random() % words.size())];
        }
    }
    records[5].body = QStringLiteral("two words");
    records[29999].body = QString::fromUtf16(u"two\0 words", 9); // a 0 unit ends the text for the scan

    const QString needles[] = {QStringLiteral("HeLLo"),
                               QStringLiteral("e"),
                               QStringLiteral("two words"),
                               QStringLiteral("\u00e4rger stra\u00dfe"),
                               QStringLiteral("\u043f\u0440\u0438\u0432\u0415\u0422"),
                               QStringLiteral("istanbul"),
                               QStringLiteral("   "),
                               QStringLiteral("not there")};
    for (const QString& needle : needles) {
        std::vector<int> expected;
        const QString lowered = Lowered(needle);
        for (size_t p = 0; p < records.size(); ++p)
            if (ReferenceContains(records[p].body, lowered))
                expected.push_back(int(p));

        std::vector<int> viewIndex(records.size(), -7);
        const int count = SearchBodies(records, needle, viewIndex);
        ASSERT_EQ(count, int(expected.size())) << needle.toStdString();
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), viewIndex.begin())) << needle.toStdString();
        EXPECT_TRUE(std::all_of(viewIndex.begin() + count, viewIndex.end(), [](int v) { return v == -7; }))
            << "entries past the count are left alone";
    }

    std::vector<int> viewIndex(records.size(), -7);
    EXPECT_EQ(SearchBodies(records, QString(), viewIndex), 0);
    EXPECT_EQ(viewIndex[0], -7);
}
