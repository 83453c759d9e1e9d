/*
 * Builds the text of a database error once, at construction, so that reading it later formats
 * nothing. The name in front comes from a table indexed by the result code, with a switch for
 * codes past its end.
 */
#include "store/DatabaseError.h"

#include <string>

namespace {

// Codes 0 to 25 in order; 100, 101 and 1000 are handled apart.
const char16_t* const kLowCodeNames[] = {
    u"SQLITE_OK",       u"SQLITE_ERROR",   u"SQLITE_INTERNAL", u"SQLITE_PERM",     u"SQLITE_ABORT",
    u"SQLITE_BUSY",     u"SQLITE_LOCKED",  u"SQLITE_NOMEM",    u"SQLITE_READONLY", u"SQLITE_INTERRUPT",
    u"SQLITE_IOERR",    u"SQLITE_CORRUPT", u"SQLITE_NOTFOUND", u"SQLITE_FULL",     u"SQLITE_CANTOPEN",
    u"SQLITE_PROTOCOL", u"SQLITE_EMPTY",   u"SQLITE_SCHEMA",   u"SQLITE_TOOBIG",   u"SQLITE_CONSTRAINT",
    u"SQLITE_MISMATCH", u"SQLITE_MISUSE",  u"SQLITE_NOLFS",    u"SQLITE_AUTH",     u"SQLITE_FORMAT",
    u"SQLITE_RANGE",
};

constexpr int kLowCodeCount = int(sizeof(kLowCodeNames) / sizeof(kLowCodeNames[0]));

} // namespace

DatabaseError::DatabaseError(int code, const char16_t* text) : code(code) {
    const std::u16string number = QString::number(code).toStdU16String();
    // Building a string_view from a null pointer is undefined, so null becomes an empty body: code
    // 5 then reads "SQLITE_BUSY[5]: ".
    const std::u16string_view body = text ? std::u16string_view(text) : std::u16string_view();
    // Room for the name, the number and the separators besides the text.
    message.reserve(body.size() + 50);
    message += CodeName(code);
    message += u'[';
    message += number;
    message += u"]: ";
    message += body;
}

DatabaseError DatabaseError::MissingFile(const char16_t* text) {
    DatabaseError error(14, text); // SQLITE_CANTOPEN
    error.missingFile = true;
    return error;
}

DatabaseError::DatabaseError(const DatabaseError& other) = default;

DatabaseError& DatabaseError::operator=(const DatabaseError& other) = default;

DatabaseError::~DatabaseError() = default;

const char16_t* DatabaseError::CodeName(int code) {
    // The code is the index, so the table must keep its order without gaps. An extended code is
    // not reduced first: 261 (5 + 256) lies past the table and gives "UNKNOWN_ERROR".
    if (code >= 0 && code < kLowCodeCount)
        return kLowCodeNames[code];
    switch (code) {
    case 100:
        return u"SQLITE_ROW";
    case 101:
        return u"SQLITE_DONE";
    case kWrapperError:
        return u"CPPSQLITE_ERROR";
    default:
        return u"UNKNOWN_ERROR";
    }
}
