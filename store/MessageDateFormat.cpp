/*
 * Formats message times from tables of ready-made texts instead of asking QLocale each time. The
 * constructor cuts the locale's short date pattern and its time pattern into pieces, each holding
 * the texts of one field's values; formatting picks a text per piece by the matching std::tm value
 * and copies them in order. The tables serve only if their longest result fits the buffer and they
 * match QLocale on a set of sample dates and times. Otherwise, or when a value has no entry,
 * QLocale formats the text itself.
 */
#include "store/MessageDateFormat.h"

#include "platform/LocalTime.h"

#include <QDate>
#include <QTime>
#include <cstring>

namespace {

// The years a year piece has texts for, 201 in all. ValueOf subtracts the first one to get the
// index, so the two must change together.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

// A run of equal characters starting at `i`.
int RunLength(const QString& pattern, int i) {
    // Starts at 1 for the character at `i` itself, so a run is never empty and the loop in Table
    // moves on with each token.
    int n = 1;
    while (i + n < pattern.size() && pattern.at(i + n) == pattern.at(i))
        ++n;
    return n;
}

// Reads a quoted part starting at the quote at `i` the way QLocale does: "''" outside quotes is one
// quote, "''" inside is one quote, an unclosed quote runs to the end. Advances `i` past it.
QString ReadQuoted(const QString& pattern, int& i) {
    ++i;
    if (i == pattern.size())
        return QString();
    if (pattern.at(i) == u'\'') {
        ++i;
        return QStringLiteral("'");
    }
    QString text;
    while (i < pattern.size()) {
        if (pattern.at(i) == u'\'') {
            // Both quotes are consumed and one is kept: 'o''clock' reads as o'clock.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
                text += u'\'';
                i += 2;
                continue;
            }
            break;
        }
        text += pattern.at(i++);
    }
    if (i < pattern.size())
        ++i;
    return text;
}

// Looks at the whole pattern, because a marker makes h count to 12 even when it comes after the h.
// Quoted parts are skipped: an a in them is plain text.
bool HasAmPm(const QString& pattern) {
    for (int i = 0; i < pattern.size();) {
        if (pattern.at(i) == u'\'') {
            ReadQuoted(pattern, i);
            continue;
        }
        if (pattern.at(i).toLower() == u'a')
            return true;
        ++i;
    }
    return false;
}

// The hour on a twelve-hour clock: 0 gives 12, 12 stays 12, 13 gives 1.
int TwelveHour(int hour) {
    return hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
}

} // namespace

MessageDateFormat::MessageDateFormat(const QLocale& locale) : locale(locale), timePattern(TimeOfDayPattern(locale)) {
    // The order matters: TablesAgree renders into a buffer of kBufferLength without checking for
    // room, so the lengths are tested before it runs. The 1 is the space between date and time.
    tabled = Table(locale.dateFormat(QLocale::ShortFormat), false, datePieces) &&
             Table(timePattern, true, timePieces) &&
             LongestText(datePieces) + 1 + LongestText(timePieces) <= kBufferLength && TablesAgree();
}

// Built on the first call and kept until the program ends, so the tables stay with the locale
// settings found then.
const MessageDateFormat& MessageDateFormat::System() {
    static const MessageDateFormat format(QLocale::system());
    return format;
}

bool MessageDateFormat::LocalTimeOf(qint32 timestamp, std::tm& local) {
    if (timestamp < 0)
        return false;
    return LocalTimeAt(timestamp, local);
}

QString MessageDateFormat::Format(qint32 timestamp) const {
    std::tm local{};
    if (!LocalTimeOf(timestamp, local))
        return QStringLiteral("Invalid DateTime");
    return FormatLocal(local);
}

QString MessageDateFormat::FormatLocal(const std::tm& local) const {
    if (tabled) {
        // One allocation per text: the pieces are copied into a buffer long enough for any of them.
        char16_t buffer[kBufferLength];
        qsizetype length = 0;
        if (AppendPieces(datePieces, local, buffer, length)) {
            // Only exactly 00:00:00 drops the time; 00:00:01 shows it. FormatWithLocale makes the
            // same test, so both ways give the same text.
            if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
                return QString(reinterpret_cast<const QChar*>(buffer), length);
            buffer[length++] = u' ';
            if (AppendPieces(timePieces, local, buffer, length))
                return QString(reinterpret_cast<const QChar*>(buffer), length);
        }
    }
    // Also reached when a value has no entry, such as second 60 in a table of 60 texts; what the
    // buffer holds by then is dropped.
    return FormatWithLocale(local);
}

QString MessageDateFormat::FormatWithLocale(const std::tm& local) const {
    const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    QString text = locale.toString(date, QLocale::ShortFormat);
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return text;
    // A leap second has no QTime; it is shown as the second before it.
    return text + u' ' + locale.toString(QTime(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59)), timePattern);
}

// Makes a pattern without the zone from the locale's long time format. "HH:mm:ss (t)" loses its t,
// then the empty brackets, then the space left at the end, and comes out as "HH:mm:ss".
QString MessageDateFormat::TimeOfDayPattern(const QLocale& locale) {
    const QString longFormat = locale.timeFormat(QLocale::LongFormat);
    // Drop the time-zone letter and the brackets or comma that only framed it; quoted text stays.
    QString pattern;
    QString plain;
    // Brackets are removed from unquoted text only, hence a flush before each quoted part and one
    // after the loop.
    const auto flushPlain = [&] {
        plain.replace(QStringLiteral("()"), QString()).replace(QStringLiteral("[]"), QString());
        pattern += plain;
        plain.clear();
    };
    for (int i = 0; i < longFormat.size();) {
        if (longFormat.at(i) == u'\'') {
            flushPlain();
            const int start = i;
            ReadQuoted(longFormat, i);
            // Copied with its quotes, since the result is a pattern that is parsed again.
            pattern += longFormat.mid(start, i - start);
            continue;
        }
        if (longFormat.at(i) != u't')
            plain += longFormat.at(i);
        ++i;
    }
    flushPlain();
    const auto isFrame = [](QChar c) { return c.isSpace() || c == u','; };
    int first = 0;
    int last = int(pattern.size());
    while (first < last && isFrame(pattern.at(first)))
        ++first;
    while (last > first && isFrame(pattern.at(last - 1)))
        --last;
    pattern = pattern.mid(first, last - first);
    // A pattern with no s in it, an empty one included, gives way to a fixed 24-hour one.
    if (!pattern.contains(u's'))
        return QStringLiteral("HH:mm:ss");
    return pattern;
}

// Cuts a pattern into pieces, one token at a time; false means it cannot be tabled. A run longer
// than its letter allows is split, so five M become MMMM and M. QLocale makes each text from the
// token alone, which keeps the locale's own digits and names. timeOfDay decides which letters are
// fields: m is a minute in a time pattern and plain text in a date pattern.
bool MessageDateFormat::Table(const QString& pattern, bool timeOfDay, Pieces& out) const {
    out.clear();
    // Neighbouring literals are merged into one piece. It has a single text, at the index 0 that
    // ValueOf gives for literals.
    const auto addLiteral = [&out](const QString& text) {
        if (!out.empty() && out.back().field == Field::Literal)
            out.back().texts.front() += text;
        else
            out.push_back({Field::Literal, {text}});
    };
    const bool amPm = timeOfDay && HasAmPm(pattern);
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            addLiteral(ReadQuoted(pattern, i));
            continue;
        }
        const int run = RunLength(pattern, i);
        int length = run;
        Piece piece{Field::Literal, {}};
        // A single y is no field here and ends up as a literal, so three y give a two-digit year
        // followed by the letter y.
        if (!timeOfDay && c == u'y' && run >= 2) {
            length = run >= 4 ? 4 : 2;
            piece.field = Field::Year;
            for (int year = kFirstYear; year <= kLastYear; ++year)
                piece.texts.push_back(locale.toString(QDate(year, 1, 1), pattern.mid(i, length)));
        } else if (!timeOfDay && c == u'M') {
            length = qMin(run, 4);
            piece.field = Field::Month;
            for (int month = 1; month <= 12; ++month)
                piece.texts.push_back(locale.toString(QDate(2001, month, 1), pattern.mid(i, length)));
        } else if (!timeOfDay && c == u'd') {
            length = qMin(run, 4);
            if (length <= 2) {
                piece.field = Field::Day;
                // Days count from 1, so an empty text at index 0 lets tm_mday be the index as it
                // is.
                piece.texts.push_back(QString());
                for (int day = 1; day <= 31; ++day)
                    piece.texts.push_back(locale.toString(QDate(2001, 1, day), pattern.mid(i, length)));
            } else {
                // 2001-01-07 is a Sunday, weekday 0 of the C library.
                piece.field = Field::Weekday;
                for (int weekday = 0; weekday < 7; ++weekday)
                    piece.texts.push_back(locale.toString(QDate(2001, 1, 7 + weekday), pattern.mid(i, length)));
            }
        } else if (timeOfDay && (c == u'h' || c == u'H')) {
            length = qMin(run, 2);
            piece.field = Field::Hour;
            // QLocale sees only this token and not a marker elsewhere in the pattern, so the hour
            // is converted first and written with H: for "hh" with a marker, 15 becomes 3 and is
            // written "03".
            const QString token(length, u'H');
            for (int hour = 0; hour < 24; ++hour)
                piece.texts.push_back(locale.toString(QTime(c == u'h' && amPm ? TwelveHour(hour) : hour, 0), token));
        } else if (timeOfDay && (c == u'm' || c == u's')) {
            length = qMin(run, 2);
            piece.field = c == u'm' ? Field::Minute : Field::Second;
            // The value is set as both minute and second, so one loop serves either letter.
            for (int value = 0; value < 60; ++value)
                piece.texts.push_back(locale.toString(QTime(0, value, value), pattern.mid(i, length)));
        } else if (timeOfDay && (c == u'a' || c == u'A')) {
            // The marker depends on the hour alone, so it is an Hour piece with 24 texts.
            length = i + 1 < pattern.size() && pattern.at(i + 1).toLower() == u'p' ? 2 : 1;
            piece.field = Field::Hour;
            for (int hour = 0; hour < 24; ++hour)
                piece.texts.push_back(locale.toString(QTime(hour, 0), pattern.mid(i, length)));
        } else if (timeOfDay && c == u'z') {
            // Whole seconds only: the milliseconds are always zero.
            length = run >= 3 ? 3 : 1;
            piece.texts.push_back(locale.toString(QTime(0, 0), pattern.mid(i, length)));
        } else if (timeOfDay && c == u't') {
            return false; // a zone name depends on the date: left to QLocale
        } else {
            piece.texts.push_back(pattern.mid(i, length));
        }
        i += length;
        if (piece.field == Field::Literal)
            addLiteral(piece.texts.front());
        else
            out.push_back(std::move(piece));
    }
    return true;
}

// Appends one text per piece and moves `length` past it. Nothing here checks the room in the
// buffer; that rests on the constructor's length test. After false, the buffer may hold part of a
// text.
bool MessageDateFormat::AppendPieces(const Pieces& pieces, const std::tm& local, char16_t* buffer,
                                     qsizetype& length) const {
    for (const Piece& piece : pieces) {
        const int index = ValueOf(piece.field, local);
        if (index < 0 || index >= int(piece.texts.size()))
            return false;
        const QString& text = piece.texts[size_t(index)];
        std::memcpy(buffer + length, text.constData(), size_t(text.size()) * sizeof(char16_t));
        length += text.size();
    }
    return true;
}

// Adds up the longest text of each piece, which no result can exceed. English "M/d/yyyy" gives 2 +
// 1 + 2 + 1 + 4 = 10.
qsizetype MessageDateFormat::LongestText(const Pieces& pieces) {
    qsizetype length = 0;
    for (const Piece& piece : pieces) {
        qsizetype longest = 0;
        for (const QString& text : piece.texts)
            longest = qMax(longest, text.size());
        length += longest;
    }
    return length;
}

QString MessageDateFormat::Render(const Pieces& pieces, const std::tm& local) const {
    char16_t buffer[kBufferLength];
    qsizetype length = 0;
    if (!AppendPieces(pieces, local, buffer, length))
        return QString();
    return QString(reinterpret_cast<const QChar*>(buffer), length);
}

// Compares the tables with QLocale on 360 dates (6 years, 12 months, 5 days) and 96 times (24
// hours, 4 minute and second pairs). One difference is enough to leave the tables unused.
bool MessageDateFormat::TablesAgree() const {
    // Every month, weekday and day length, both centuries, every hour and both digit counts.
    static const int kYears[] = {1970, 1999, 2000, 2009, 2024, 2038};
    static const int kDays[] = {1, 7, 10, 13, 28};
    static const int kMinuteSeconds[][2] = {{0, 0}, {5, 9}, {10, 30}, {59, 59}};
    std::tm local{};
    for (int year : kYears) {
        for (int month = 1; month <= 12; ++month) {
            for (int day : kDays) {
                const QDate date(year, month, day);
                local.tm_year = year - 1900;
                local.tm_mon = month - 1;
                local.tm_mday = day;
                // Qt counts Monday as 1 to Sunday as 7, the C library Sunday as 0 to Saturday as
                // 6; the remainder turns 7 into 0 and keeps the rest.
                local.tm_wday = date.dayOfWeek() % 7;
                if (Render(datePieces, local) != locale.toString(date, QLocale::ShortFormat))
                    return false;
            }
        }
    }
    for (int hour = 0; hour < 24; ++hour) {
        for (const auto& ms : kMinuteSeconds) {
            local.tm_hour = hour;
            local.tm_min = ms[0];
            local.tm_sec = ms[1];
            if (Render(timePieces, local) != locale.toString(QTime(hour, ms[0], ms[1]), timePattern))
                return false;
        }
    }
    return true;
}

// The index of a field's text within its piece. Table must add its texts in this order: months
// from January at 0, weekdays from Sunday at 0, and 2024 at 124.
int MessageDateFormat::ValueOf(Field field, const std::tm& local) {
    switch (field) {
    case Field::Year:
        return local.tm_year + 1900 - kFirstYear;
    case Field::Month:
        return local.tm_mon;
    case Field::Day:
        return local.tm_mday;
    case Field::Weekday:
        return local.tm_wday;
    case Field::Hour:
        return local.tm_hour;
    case Field::Minute:
        return local.tm_min;
    case Field::Second:
        return local.tm_sec;
    case Field::Literal:
        break;
    }
    return 0;
}
