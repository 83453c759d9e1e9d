#include "store/Database.h"

#include <QFileInfo>

#include "platform/LongPath.h"
#include "store/SqliteErrors.h"

#include <sqlite3.h>

using namespace SqliteErrors;

Database::Database() = default;

Database::~Database() {
    if (!handle)
        return;
    if (sqlite3_close(handle) != SQLITE_OK) {
        // A statement outlived its connection: let SQLite release the handle with its last statement.
        sqlite3_close_v2(handle);
    }
    handle = nullptr;
}

void Database::Open(const QString& path) {
    // A second Open must not leak the first connection.
    Close();
#ifdef _WIN32
    // A main.db deep in a backup folder: the prefixed path passes MAX_PATH, and this file system layer takes names up
    // to 32767 characters where the default one stops at 1,040 bytes.
    const char* const vfs = "win32-longpath";
#else
    const char* const vfs = nullptr;
#endif
    // Never creates: a file that went away between choice and work is an error, not a new empty database.
    const int rc = sqlite3_open_v2(LongPath(path).toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, vfs);
    if (rc == SQLITE_CANTOPEN && !QFileInfo(path).isFile())
        throw DatabaseError::MissingFile(ConnectionMessage(handle));
    if (rc != SQLITE_OK)
        ThrowResult(rc, handle);
    busySpent = {};
    InstallWaitHandlers();
}

void Database::Close() {
    if (!handle)
        return;
    const int rc = sqlite3_close(handle);
    if (rc != SQLITE_OK)
        ThrowResult(rc, handle);
    handle = nullptr;
}

void Database::ApplyBusyTimeout(int ms) {
    busyTimeoutMs = ms;
    InstallWaitHandlers();
}

void Database::StopWhen(const std::atomic<bool>* stop) {
    stopFlag = stop;
    InstallWaitHandlers();
}

void Database::ReportWaitingTo(std::atomic<bool>* waiting) {
    waitingFlag = waiting;
    InstallWaitHandlers();
}

void Database::InstallWaitHandlers() {
    if (!handle)
        return;
    sqlite3_busy_handler(handle, &Database::OnBusy, this);
    if (stopFlag == nullptr && waitingFlag == nullptr) {
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        return;
    }
    // Checked every few thousand virtual machine steps: cheap, and a long sort or scan ends within milliseconds.
    sqlite3_progress_handler(handle, 4096, &Database::OnProgress, this);
}

int Database::OnBusy(void* self, int attempt) {
    auto* db = static_cast<Database*>(self);
    const auto budget = std::chrono::milliseconds(db->busyTimeoutMs);
    if ((db->stopFlag && db->stopFlag->load(std::memory_order_relaxed)) || db->busySpent >= budget) {
        EndWaiting(db->waitingFlag);
        return 0;
    }
    if (db->waitingFlag)
        db->waitingFlag->store(true, std::memory_order_relaxed);
    // Short naps: a stop request is seen within a few milliseconds. Only the naps count against the budget, so
    // a long deletion between two waits does not use it up.
    const auto napStart = std::chrono::steady_clock::now();
    sqlite3_sleep(attempt < 10 ? 1 : 5);
    db->busySpent += std::chrono::steady_clock::now() - napStart;
    return 1;
}

int Database::OnProgress(void* self) {
    auto* db = static_cast<Database*>(self);
    // The statement runs: whatever it waited for has been granted.
    EndWaiting(db->waitingFlag);
    return db->stopFlag && db->stopFlag->load(std::memory_order_relaxed) ? 1 : 0;
}

int Database::ExecuteCommand(const QString& sql) {
    RequireOpen();
    for (;;) {
        sqlite3_stmt* stmt = PrepareHandle(sql);
        const int stepped = sqlite3_step(stmt);
        EndWaiting(waitingFlag);
        if (stepped == SQLITE_ERROR) {
            // The message is taken before finalize may replace it; the code is the step's own.
            const QString text = QString::fromUtf16(ConnectionMessage(handle));
            sqlite3_finalize(stmt);
            throw DatabaseError(SQLITE_ERROR, Utf16(text));
        }
        const int rc = sqlite3_finalize(stmt);
        if (rc != SQLITE_SCHEMA)
            return rc;
    }
}

Query Database::OpenQuery(const QString& sql) {
    return OpenQuery(sql, {});
}

Query Database::OpenQuery(const QString& sql, const std::vector<SqlValue>& values) {
    RequireOpen();
    for (;;) {
        sqlite3_stmt* stmt = PrepareHandle(sql);
        BindValues(stmt, values);
        const int rc = sqlite3_step(stmt);
        EndWaiting(waitingFlag);
        if (rc == SQLITE_DONE)
            return Query(handle, stmt, true, waitingFlag);
        if (rc == SQLITE_ROW)
            return Query(handle, stmt, false, waitingFlag);
        // Legacy preparation: finalize tells the real cause; a changed schema means prepare again.
        const int result = sqlite3_finalize(stmt);
        if (result != SQLITE_SCHEMA)
            ThrowResult(result, handle);
    }
}

Statement Database::PrepareStatement(const QString& sql) {
    return Statement(handle, PrepareHandle(sql), waitingFlag);
}

QString Database::LastErrorMessage() const {
    return handle ? QString::fromUtf16(ConnectionMessage(handle)) : QString();
}

qint64 Database::LastChanges() const {
    return handle ? qint64(sqlite3_changes64(handle)) : 0;
}

void Database::RequireOpen() const {
    if (!handle)
        ThrowWrapper(u"Database not open");
}

sqlite3_stmt* Database::PrepareHandle(const QString& sql) {
    RequireOpen();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare16(handle, Utf16(sql), -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        ThrowResult(rc, handle);
    return stmt;
}

void Database::BindValues(sqlite3_stmt* stmt, const std::vector<SqlValue>& values) {
    for (int i = 0; i < int(values.size()); ++i) {
        const SqlValue& value = values[size_t(i)];
        int rc;
        if (value.kind == SqlValue::Kind::Text) {
            // SQLite takes its own copy; a null QString binds the empty text, not NULL.
            const QString& text = value.text;
            rc = sqlite3_bind_text16(stmt, i + 1, text.isNull() ? u"" : Utf16(text), int(text.size() * 2),
                                     SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_int(stmt, i + 1, value.integer);
        }
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            throw DatabaseError(rc, value.kind == SqlValue::Kind::Text ? u"Error binding text param"
                                                                       : u"Error binding int param");
        }
    }
}
