#pragma once

#include <QString>
#include <QStringView>

// What a stored text's quick reading, without the parser, made of it.
enum class QuickReading {
    AsStored,  // it holds no markup: shown as stored
    Read,      // its text is what the parser would make of it
    ForParser, // the parser must judge it
};

// For the loader, in one pass over the stored text: the five named entities (&lt; &gt; &amp; &quot; &apos;) decoded
// and plain tags dropped with their text kept, as the parser would, into text (written only for Read), at its size.
// Left to the parser: an edit mark, a file or a call, any other entity, a comment, a name the quick reading does not
// take, and anything not well-formed. The many messages whose only markup is an apostrophe, an emoticon or a link
// are read without it.
QuickReading ReadQuickly(QStringView markup, QString& text);
