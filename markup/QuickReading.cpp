#include "markup/QuickReading.h"

#include "markup/EntityText.h"

#include <QStringView>
#include <QtAlgorithms>
#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

// Deeper nesting is left to the parser.
constexpr int kMaxDepth = 32;
constexpr int kMaxAttributes = 16;

bool NameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool NameChar(char16_t c) {
    return NameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// No CR: the parser is handed a CR as a reference, which it refuses inside a tag.
bool Space(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Elements whose text is not shown as it stands.
bool Special(QStringView name) {
    return name == u"e_m" || name == u"URIObject" || name == u"partlist";
}

// A name's place in the text. Left unset where it is declared: a text without tags pays nothing for the room.
struct Span {
    qsizetype at;
    qsizetype length;
};

// Checks tags one at a time, as they come, and which are open.
class TagCheck {
public:
    explicit TagCheck(QStringView text) : text(text), size(text.size()) {}

    // The position after the tag starting at text[at] == '<'; 0 when the parser must judge it.
    qsizetype Tag(qsizetype at) {
        if (at + 1 < size && text[at + 1] == u'/')
            return EndTag(at + 2);
        const qsizetype length = NameLength(at + 1);
        if (length == 0)
            return 0;
        const QStringView name = text.sliced(at + 1, length);
        if (Special(name))
            return 0;
        Span attributes[kMaxAttributes];
        int count = 0;
        qsizetype i = at + 1 + length;
        for (;;) {
            const qsizetype next = SkipSpace(i);
            if (next >= size)
                return 0;
            if (text[next] == u'>') {
                if (depth == kMaxDepth)
                    return 0;
                open[depth++] = Span{at + 1, length};
                return next + 1;
            }
            if (text[next] == u'/')
                return next + 1 < size && text[next + 1] == u'>' ? next + 2 : 0;
            const qsizetype nameLength = next > i ? NameLength(next) : 0; // an attribute follows a space
            if (nameLength == 0 || count == kMaxAttributes)
                return 0;
            const QStringView attribute = text.sliced(next, nameLength);
            for (int k = 0; k < count; ++k)
                if (text.sliced(attributes[k].at, attributes[k].length) == attribute)
                    return 0;
            attributes[count++] = Span{next, nameLength};
            i = SkipSpace(next + nameLength);
            if (i >= size || text[i] != u'=')
                return 0;
            i = SkipSpace(i + 1);
            if (i >= size || (text[i] != u'"' && text[i] != u'\''))
                return 0;
            i = ValueEnd(i + 1, text[i].unicode());
            if (i == 0)
                return 0;
        }
    }

    bool AllClosed() const { return depth == 0; }

private:
    qsizetype EndTag(qsizetype at) {
        const qsizetype length = NameLength(at);
        if (length == 0 || depth == 0 ||
            text.sliced(at, length) != text.sliced(open[depth - 1].at, open[depth - 1].length))
            return 0;
        const qsizetype end = SkipSpace(at + length);
        if (end >= size || text[end] != u'>')
            return 0;
        --depth;
        return end + 1;
    }

    // ASCII names only: any other is left to the parser.
    qsizetype NameLength(qsizetype at) const {
        if (at >= size || !NameStart(text[at].unicode()))
            return 0;
        qsizetype end = at + 1;
        while (end < size && NameChar(text[end].unicode()))
            ++end;
        return end - at;
    }

    qsizetype SkipSpace(qsizetype at) const {
        while (at < size && Space(text[at].unicode()))
            ++at;
        return at;
    }

    // The position after the quote that closes the value starting at text[at]; 0 when the parser must judge it.
    qsizetype ValueEnd(qsizetype at, char16_t quote) const {
        char16_t value = 0;
        while (at < size) {
            const char16_t c = text[at].unicode();
            if (c == quote)
                return at + 1;
            if (c == u'&') {
                const qsizetype length = NamedEntityAt(text, at, &value);
                if (length == 0)
                    return 0;
                at += length;
            } else if (c == u'<' || c == u'\r') {
                return 0;
            } else {
                const qsizetype length = PlainCharLength(text, at);
                if (length == 0)
                    return 0;
                at += length;
            }
        }
        return 0;
    }

    QStringView text;
    qsizetype size;
    Span open[kMaxDepth];
    int depth = 0;
};

// Whether c may need a look: markup, a line break or control character, a surrogate.
bool Marked(char16_t c) {
    return c < 0x20 || c >= 0xD800 || c == u'<' || c == u'&' || c == u'>';
}

// The first position from at on whose character is Marked, or size. Most texts hold none: eight at a time, the last
// eight read again rather than one by one.
qsizetype NextMarked(const char16_t* text, qsizetype at, qsizetype size) {
#if defined(__SSE2__) || defined(_M_X64)
    if (size >= 8) {
        const auto marked = [text](qsizetype from) {
            // Signed lanes: biased by 0x8000, below 0x20 and from 0xD800 on are the two ends of the range.
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
            const __m128i biased = _mm_xor_si128(units, _mm_set1_epi16(short(0x8000)));
            __m128i hit = _mm_or_si128(_mm_cmplt_epi16(biased, _mm_set1_epi16(short(0x20 - 0x8000))),
                                       _mm_cmpgt_epi16(biased, _mm_set1_epi16(short(0xD800 - 0x8000 - 1))));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(units, _mm_set1_epi16(short(u'<'))));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(units, _mm_set1_epi16(short(u'&'))));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(units, _mm_set1_epi16(short(u'>'))));
            return uint(_mm_movemask_epi8(hit)); // two bits a character
        };
        for (; at + 8 <= size; at += 8)
            if (const uint bits = marked(at); bits != 0)
                return at + qCountTrailingZeroBits(bits) / 2;
        if (at >= size)
            return size;
        const qsizetype last = size - 8;
        const uint bits = marked(last) & ~((1u << (2 * (at - last))) - 1); // those before at were read
        return bits != 0 ? last + qCountTrailingZeroBits(bits) / 2 : size;
    }
#endif
    while (at < size && !Marked(text[at]))
        ++at;
    return at;
}

// The position after the '>' of the checked tag starting at text[at]; a '>' inside a quoted value does not end it.
qsizetype TagEnd(const char16_t* text, qsizetype at) {
    char16_t quote = 0;
    for (qsizetype i = at + 1;; ++i) {
        const char16_t c = text[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
}

} // namespace

QuickReading ReadQuickly(QStringView markup, QString& text) {
    const char16_t* units = markup.utf16();
    const qsizetype size = markup.size();
    TagCheck tags(markup);
    bool found = false;   // any markup
    bool refused = false; // by the parser, were it asked
    qsizetype dropped = 0;
    char16_t value = 0;
    for (qsizetype i = NextMarked(units, 0, size); i < size; i = NextMarked(units, i + 1, size)) {
        const char16_t c = units[i];
        if (c == u'<') {
            const qsizetype end = tags.Tag(i);
            if (end == 0)
                return QuickReading::ForParser;
            found = true;
            dropped += end - i;
            i = end - 1;
        } else if (c == u'&') {
            const qsizetype length = NamedEntityAt(markup, i, &value);
            if (length == 0)
                return QuickReading::ForParser;
            found = true;
            dropped += length - 1;
            i += length - 1;
        } else if (c == u'>') {
            refused = refused || (i >= 2 && units[i - 1] == u']' && units[i - 2] == u']'); // "]]>" is not text
        } else {
            const qsizetype length = PlainCharLength(markup, i);
            refused = refused || length == 0;
            i += length > 1 ? 1 : 0;
        }
    }
    // Without markup the text is shown as stored, whatever it holds.
    if (!found)
        return QuickReading::AsStored;
    if (refused || !tags.AllClosed())
        return QuickReading::ForParser;
    // Written at its size: nothing to give back afterwards.
    text = QString(size - dropped, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype read = 0;;) {
        const qsizetype next = NextMarked(units, read, size);
        out = std::copy(units + read, units + next, out);
        read = next;
        if (read == size)
            break;
        if (units[read] == u'&') {
            read += NamedEntityAt(markup, read, &value);
            *out++ = value;
        } else if (units[read] == u'<') {
            read = TagEnd(units, read);
        } else {
            *out++ = units[read++];
        }
    }
    return QuickReading::Read;
}
