/*
 * Runs one prepared statement repeatedly with new parameters. ExecuteUpdate resets the statement
 * itself, which lets the next bind succeed, since SQLite refuses to bind while a statement is in
 * mid-run. Failures surface as DatabaseError, except in the destructor, which swallows them.
 */
#include "store/Statement.h"

#include "store/SqliteErrors.h"

#include <sqlite3.h>

using namespace SqliteErrors;

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, std::atomic<bool>* waiting)
    : db(db), stmt(stmt), waiting(waiting) {}

Statement::Statement(Statement&& other) noexcept : db(other.db), stmt(other.stmt), waiting(other.waiting) {
    other.stmt = nullptr;
}

Statement::~Statement() {
    try {
        Finalize();
    } catch (const DatabaseError&) {
    }
}

// Parameters count from 1. A bound value survives a reset until it is bound again.
void Statement::BindInt(int index, int value) {
    RequireHandle();
    const int rc = sqlite3_bind_int(stmt, index, value);
    if (rc != SQLITE_OK)
        throw DatabaseError(rc, u"Error binding int param");
}

void Statement::BindInt64(int index, qint64 value) {
    RequireHandle();
    const int rc = sqlite3_bind_int64(stmt, index, value);
    if (rc != SQLITE_OK)
        throw DatabaseError(rc, u"Error binding int param");
}

int Statement::ExecuteUpdate() {
    RequireOpen();
    RequireHandle();
    const int rc = sqlite3_step(stmt);
    EndWaiting(waiting);
    if (rc == SQLITE_DONE) {
        // The count belongs to the connection and is set by insert, update and delete; other
        // statements leave the previous count in place.
        const int changed = sqlite3_changes(db);
        const int reset = sqlite3_reset(stmt);
        if (reset != SQLITE_OK)
            ThrowResult(reset, db);
        return changed;
    }
    // The legacy entry point reports the specific code on reset; a row gives SQLITE_OK here.
    const int reset = sqlite3_reset(stmt);
    ThrowResult(reset, db);
}

void Statement::Reset() {
    if (!stmt)
        return;
    const int rc = sqlite3_reset(stmt);
    if (rc != SQLITE_OK)
        ThrowResult(rc, db);
}

void Statement::Finalize() {
    if (!stmt)
        return;
    const int rc = sqlite3_finalize(stmt);
    // Cleared before any throw, so a second Finalize or the destructor does nothing.
    stmt = nullptr;
    if (rc != SQLITE_OK)
        ThrowResult(rc, db);
}

void Statement::RequireOpen() const {
    if (!db)
        ThrowWrapper(u"Database not open");
}

void Statement::RequireHandle() const {
    if (!stmt)
        ThrowWrapper(u"Null Virtual Machine pointer");
}
