#pragma once

// Helpers shared by the database classes: UTF-16 views of QString and SQLite's messages,
// and the throws of the failure table.
#include "store/CppSQLite3Exception.h"

#include <QString>
#include <sqlite3.h>

namespace SqliteErrors {

inline const char16_t* Utf16(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

inline const char16_t* ConnectionMessage(sqlite3* db) {
    return static_cast<const char16_t*>(sqlite3_errmsg16(db));
}

[[noreturn]] inline void ThrowResult(int code, sqlite3* db) {
    throw CppSQLite3Exception(code, ConnectionMessage(db));
}

[[noreturn]] inline void ThrowWrapper(const char16_t* text) {
    throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, text);
}

} // namespace SqliteErrors
