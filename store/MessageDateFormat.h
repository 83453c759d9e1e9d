#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <ctime>
#include <vector>

// The date text of a message time for one locale: its short date, a space and the time of day with
// seconds, or the date alone at exactly 00:00:00. The locale's patterns are turned once into tables
// of ready texts, so a call costs one local-time conversion and a few appends; a pattern that cannot
// be tabled, or whose tables disagree with QLocale on a sample, is formatted by QLocale on each call.
class MessageDateFormat {
public:
    explicit MessageDateFormat(const QLocale& locale);

    QString Format(qint32 timestamp) const;
    // The text of a local time given as C library fields.
    QString FormatLocal(const std::tm& local) const;
    // What QLocale itself writes for the same fields; the tables are checked against it.
    QString FormatWithLocale(const std::tm& local) const;

    bool IsTabled() const { return tabled; }
    const QString& TimePattern() const { return timePattern; }

    // The locale's long time format without its time-zone part, e.g. "h:mm:ss AP" or "HH:mm:ss".
    static QString TimeOfDayPattern(const QLocale& locale);
    // For QLocale::system(), built on first use.
    static const MessageDateFormat& System();
    // The local time of the sign-extended value (platform/LocalTime.h); false for a negative one, as the dates start at
    // 1970.
    static bool LocalTimeOf(qint32 timestamp, std::tm& local);

private:
    enum class Field { Literal, Year, Month, Day, Weekday, Hour, Minute, Second };
    struct Piece {
        Field field;
        std::vector<QString> texts; // indexed by the field's value; one text for a literal
    };
    using Pieces = std::vector<Piece>;

    static int ValueOf(Field field, const std::tm& local);
    bool Table(const QString& pattern, bool timeOfDay, Pieces& out) const;
    static constexpr qsizetype kBufferLength = 256;
    static qsizetype LongestText(const Pieces& pieces);
    bool AppendPieces(const Pieces& pieces, const std::tm& local, char16_t* buffer, qsizetype& length) const;
    QString Render(const Pieces& pieces, const std::tm& local) const;
    bool TablesAgree() const;

    QLocale locale;
    QString timePattern;
    Pieces datePieces;
    Pieces timePieces;
    bool tabled = false;
};
