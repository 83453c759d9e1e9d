#pragma once

#include "platform/MissingFile.h"

#include <QString>
#include <string>

// The single error type of the database classes: an SQLite result code (or 1000 for the
// wrapper's own errors) and a message formatted once, as "NAME[code]: text".
class DatabaseError {
public:
    // `text` may be null; it is copied, never released.
    DatabaseError(int code, const char16_t* text);
    // SQLITE_CANTOPEN from an Open that found no file at the path.
    static DatabaseError MissingFile(const char16_t* text);
    DatabaseError(const DatabaseError& other);
    DatabaseError& operator=(const DatabaseError& other);
    virtual ~DatabaseError();

    int Code() const { return code; }
    const char16_t* Message() const { return message.c_str(); }
    QString MessageString() const { return QString::fromStdU16String(message); }
    // The file to open was not there (or was no file): told apart from other failures to open.
    bool IsMissingFile() const { return missingFile; }
    // What a user is told of the failure on the file at path: "<path>: no such file" when it was not there.
    QString MessageFor(const QString& path) const { return missingFile ? NoSuchFileText(path) : MessageString(); }

    // Name of a result code as it appears in messages; "UNKNOWN_ERROR" for codes without one.
    static const char16_t* CodeName(int code);

    // The wrapper's own errors carry this code.
    static constexpr int kWrapperError = 1000;

private:
    int code;
    std::u16string message;
    bool missingFile = false;
};
