#pragma once

#include <QString>
#include <QStringView>

// What the quick decoder made of a text holding '&' but no '<'.
enum class EntityOutcome {
    Decoded,   // out holds the text with its entities decoded
    Malformed, // the parser would refuse the text: it stands as stored
    Unsure,    // something the quick decoder does not judge; the parser must
};

// Decodes the character entities of text (which holds no '<'), from firstAmp, the position of its first '&'.
// Gives what the markup parser would give, or Unsure.
EntityOutcome DecodeEntities(QStringView text, qsizetype firstAmp, QString& out);

// Length of the named entity (&lt; &gt; &amp; &quot; &apos;) starting at text[at] == '&', 0 when none of the five
// starts there; *value its letter.
qsizetype NamedEntityAt(QStringView text, qsizetype at, char16_t* value);

// Whether code may stand in text as a character of its own, as the parser accepts it.
inline bool IsPlainTextChar(char32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The length of the character at text[at] as the parser takes it as text: 2 for a surrogate pair, 1 for any other it
// accepts, 0 for one it refuses (a control character, a lone surrogate, U+FFFE, U+FFFF).
inline qsizetype PlainCharLength(QStringView text, qsizetype at) {
    const char16_t c = text[at].unicode();
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode()))
        return 2;
    return IsPlainTextChar(c) ? 1 : 0;
}
