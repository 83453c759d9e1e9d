#pragma once

// Helpers shared by the database classes: UTF-16 views of QString and SQLite's messages,
// the throws of the failure table, and the end of a reported wait.
#include "store/DatabaseError.h"

#include <QString>
#include <atomic>
#include <sqlite3.h>

namespace SqliteErrors {

inline const char16_t* Utf16(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

inline const char16_t* ConnectionMessage(sqlite3* db) {
    return static_cast<const char16_t*>(sqlite3_errmsg16(db));
}

[[noreturn]] inline void ThrowResult(int code, sqlite3* db) {
    throw DatabaseError(code, ConnectionMessage(db));
}

[[noreturn]] inline void ThrowWrapper(const char16_t* text) {
    throw DatabaseError(DatabaseError::kWrapperError, text);
}

// Called once a step has returned: a statement that waited for a lock has gone on (or given up).
inline void EndWaiting(std::atomic<bool>* waiting) {
    if (waiting && waiting->load(std::memory_order_relaxed))
        waiting->store(false, std::memory_order_relaxed);
}

} // namespace SqliteErrors
