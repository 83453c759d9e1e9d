#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <string>

// The system's own collation keys for case-insensitive comparison: what Qt's collator compares with where Qt is
// built without ICU (Windows). Two keys compared byte by byte, a shorter one before a longer one that begins with
// it, order their texts as that collator does. The system locale whose keys are used is the one that orders a set of
// probe texts (letters with accents and of other alphabets, case, digits, punctuation) as Qt's collator does; when
// none does, or elsewhere, where the system has no keys, valid() is false.
class SystemSortKeys {
public:
    explicit SystemSortKeys(const QLocale& locale);
    bool valid() const { return found; }
    // Writes the key of text (without its closing 0) to out and returns its length, which is below room; when the key
    // does not fit, returns the room it needs, which is above room. The empty text, and a failure, give 0.
    int Write(const QString& text, uint8_t* out, int room) const;
    // The system locale's name the keys come from; empty for the user's default locale, or when not valid().
    QString SystemLocaleName() const { return QString::fromStdWString(name); }

private:
    bool found = false;
    std::wstring name; // empty: the user's default locale
};
