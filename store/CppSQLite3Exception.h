#pragma once

#include <QString>
#include <string>

// The single error type of the database classes: an SQLite result code (or 1000 for the
// wrapper's own errors) and a message formatted once, as "NAME[code]: text".
class CppSQLite3Exception {
public:
    // `text` may be null; it is copied, never released.
    CppSQLite3Exception(int code, const char16_t* text);
    CppSQLite3Exception(const CppSQLite3Exception& other);
    CppSQLite3Exception& operator=(const CppSQLite3Exception& other);
    virtual ~CppSQLite3Exception();

    int Code() const { return code; }
    const char16_t* Message() const { return message.c_str(); }
    QString MessageString() const { return QString::fromStdU16String(message); }

    // Name of a result code as it appears in messages; "UNKNOWN_ERROR" for codes without one.
    static const char16_t* CodeName(int code);

    // The wrapper's own errors carry this code.
    static constexpr int kWrapperError = 1000;

private:
    int code;
    std::u16string message;
};
