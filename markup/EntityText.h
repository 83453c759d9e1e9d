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

// For the loader, in one pass: true when text is shown as it stands (it holds no tag and no entity), or once the five
// named entities it holds (&lt; &gt; &amp; &quot; &apos;) are decoded in its own memory, as the parser would decode
// them; false, the text untouched, when the parser must judge it. No new memory for the many messages whose only
// markup is an apostrophe or a quote.
bool ShownInPlace(QString& text);

// Whether code may stand in text as a character of its own, as the parser accepts it.
inline bool IsPlainTextChar(char32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}
