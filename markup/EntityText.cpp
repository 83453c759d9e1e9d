/*
 * Decodes character and named references in markup text without running the full parser.
 * DecodeEntities alternates between checking and copying a plain run and decoding the reference
 * after it, and gives up at the first thing it cannot settle. Only Decoded makes the output
 * usable; on Unsure or Malformed it may hold part of the text. NamedEntityAt is a separate lookup
 * in the same table of five names.
 */
#include "markup/EntityText.h"

namespace {

struct Named {
    QStringView name;
    char16_t value;
};
constexpr Named kNamed[] = {{u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};

int DigitValue(char16_t c, int base) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The reference starting at text[at] == '&'. On Decoded, *end is the position after its ';'.
EntityOutcome DecodeOne(QStringView text, qsizetype at, QString& out, qsizetype* end) {
    // The nearest semicolon ends the name, however far away: "& b;" yields the name " b", which is
    // Unsure, while no semicolon at all is Malformed.
    const qsizetype semicolon = text.indexOf(u';', at + 1);
    if (semicolon < 0)
        return EntityOutcome::Malformed;
    const QStringView name = text.sliced(at + 1, semicolon - at - 1);
    *end = semicolon + 1;
    if (name.startsWith(u'#')) {
        // Only a small x marks hexadecimal. In "&#X41;" the X is read as a decimal digit and makes
        // the reference Malformed.
        const bool hex = name.startsWith(u"#x");
        const int base = hex ? 16 : 10;
        const QStringView digits = name.sliced(hex ? 2 : 1);
        if (digits.isEmpty())
            return EntityOutcome::Malformed;
        char32_t code = 0;
        for (const QChar c : digits) {
            const int digit = DigitValue(c.unicode(), base);
            if (digit < 0)
                return EntityOutcome::Malformed;
            // For "&#x41;" this gives 4, then 4 * 16 + 1 = 65, the letter A. Checking the limit
            // after each digit also keeps a long number from wrapping around.
            code = code * char32_t(base) + char32_t(digit);
            if (code > 0x10FFFF)
                return EntityOutcome::Unsure; // out of range; let the parser say so
        }
        if (!IsPlainTextChar(code))
            return EntityOutcome::Unsure;
        // Codes above 0xFFFF take two UTF-16 units.
        if (QChar::requiresSurrogates(code)) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(char16_t(code)));
        }
        return EntityOutcome::Decoded;
    }
    for (const Named& named : kNamed) {
        if (name == named.name) {
            out.append(QChar(named.value));
            return EntityOutcome::Decoded;
        }
    }
    // Any other name is undeclared in a fragment without a document type.
    return EntityOutcome::Unsure;
}

// Whether the stored characters from..to need no judgement of the parser's.
bool PlainRun(QStringView text, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0xD800 && c != u'>')
            continue;
        if (c == u'>') {
            // Looks back in the whole text, so brackets that lie before from count as well.
            if (i >= 2 && text[i - 1] == u']' && text[i - 2] == u']')
                return false; // "]]>" is not allowed in text
            continue;
        }
        const qsizetype length = PlainCharLength(text, i);
        if (length == 0)
            return false;
        // The loop adds one itself, so a two-unit character moves on by one extra here.
        i += length - 1;
    }
    return true;
}

} // namespace

// Returns the length including the ampersand and semicolon, 4 for "&lt;", or 0 with *value
// untouched. The caller must pass a position inside the text; the character there is not checked.
qsizetype NamedEntityAt(QStringView text, qsizetype at, char16_t* value) {
    const QStringView rest = text.sliced(at + 1);
    for (const Named& named : kNamed)
        if (rest.size() > named.name.size() && rest.startsWith(named.name) && rest[named.name.size()] == u';') {
            *value = named.value;
            return named.name.size() + 2;
        }
    return 0;
}

EntityOutcome DecodeEntities(QStringView text, qsizetype firstAmp, QString& out) {
    out.clear();
    // A reference is longer than what it decodes to, so this room is enough for the whole result.
    out.reserve(text.size());
    qsizetype start = 0;
    qsizetype amp = firstAmp;
    // For "a&lt;b" with firstAmp 1, this copies "a", appends "<" and resumes at 5, leaving "b" for
    // the end. A negative firstAmp skips the loop and only checks and copies the text.
    while (amp >= 0) {
        if (!PlainRun(text, start, amp))
            return EntityOutcome::Unsure;
        out.append(text.sliced(start, amp - start));
        qsizetype end = 0;
        const EntityOutcome outcome = DecodeOne(text, amp, out, &end);
        if (outcome != EntityOutcome::Decoded)
            return outcome;
        // The search goes on in the stored text, so decoded characters are not decoded again:
        // "&amp;lt;" becomes "&lt;".
        start = end;
        amp = text.indexOf(u'&', start);
    }
    if (!PlainRun(text, start, text.size()))
        return EntityOutcome::Unsure;
    out.append(text.sliced(start));
    // Kept for as long as the message is loaded: no room for the entities' letters.
    out.squeeze();
    return EntityOutcome::Decoded;
}
