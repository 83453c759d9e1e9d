#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// The system's own collation keys for case-insensitive comparison: what Qt's collator compares with where Qt is
// built without ICU (Windows). Two keys compared byte by byte, a shorter one before a longer one that begins with
// it, order their texts as that collator does. Elsewhere the system has none, and valid() is false.
class SystemSortKeys {
public:
    explicit SystemSortKeys(const QLocale& locale);
    bool valid() const { return locale != 0; }
    // Writes the key of text (without its closing 0) to out and returns its length, which is below room; when the key
    // does not fit, returns the room it needs, which is above room. The empty text, and a failure, give 0.
    int Write(const QString& text, uint8_t* out, int room) const;

private:
    unsigned long locale = 0;
};
