/*
 * Wraps an SQLite connection and its prepared statements so that a failed open, exec, prepare,
 * bind or step surfaces as an exception carrying SQLite's message. A Db is opened first and handed
 * to each Stmt, which keeps only the raw handle, so the Db has to outlive its statements. A
 * statement is then used in rounds: bind the parameters, call Run, bind the next row.
 */
#include "tools/SampleSqlite.h"

#include <sqlite3.h>
#include <stdexcept>

namespace sample {

namespace {
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
} // namespace

Db::Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. Cleanup happens
        // here because the destructor does not run when a constructor throws.
        const std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
        sqlite3_close(handle);
        handle = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
}

Db::~Db() {
    Close();
}

void Db::Close() {
    if (handle)
        sqlite3_close(handle);
    handle = nullptr;
}

void Db::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql.substr(0, 200));
    }
}

int64_t Db::LastInsertRowid() const {
    return sqlite3_last_insert_rowid(handle);
}

Stmt::Stmt(Db& owner, const std::string& sql) : db(owner.Handle()) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        Fail(db, "prepare");
}

Stmt::~Stmt() {
    sqlite3_finalize(stmt);
}

void Stmt::BindText(int index, const std::string& text) {
    // SQLITE_STATIC makes SQLite keep only the pointer, so the caller's string must also stay
    // unchanged until the statement has run.
    if (sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) != SQLITE_OK)
        Fail(db, "bind");
}

void Stmt::BindText(int index, const char* text) {
    if (sqlite3_bind_text(stmt, index, text, -1, SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(db, "bind");
}

void Stmt::BindTextOrNull(int index, const std::string& text, bool isNull) {
    if (isNull)
        BindNull(index);
    else
        BindText(index, text);
}

void Stmt::BindInt(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt, index, value) != SQLITE_OK)
        Fail(db, "bind");
}

void Stmt::BindBlob(int index, const void* data, int size) {
    if (sqlite3_bind_blob(stmt, index, data, size, SQLITE_STATIC) != SQLITE_OK)
        Fail(db, "bind");
}

void Stmt::BindNull(int index) {
    if (sqlite3_bind_null(stmt, index) != SQLITE_OK)
        Fail(db, "bind");
}

void Stmt::Run() {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_reset(stmt);
        throw std::runtime_error("step: " + message);
    }
    // The reset keeps the bound values, so a parameter that is not bound again carries over into
    // the next row.
    sqlite3_reset(stmt);
}

} // namespace sample
