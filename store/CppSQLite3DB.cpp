#include "store/CppSQLite3DB.h"

#include "store/SqliteErrors.h"

#include <sqlite3.h>

using namespace SqliteErrors;

CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB() {
    if (!handle)
        return;
    if (sqlite3_close(handle) != SQLITE_OK) {
        // A statement outlived its connection: let SQLite release the handle with its last statement.
        sqlite3_close_v2(handle);
    }
    handle = nullptr;
}

void CppSQLite3DB::Open(const QString& path) {
    // A second Open must not leak the first connection.
    Close();
    const int rc = sqlite3_open16(Utf16(path), &handle);
    if (rc != SQLITE_OK)
        ThrowResult(rc, handle);
    ApplyBusyTimeout(busyTimeoutMs);
}

void CppSQLite3DB::Close() {
    if (!handle)
        return;
    const int rc = sqlite3_close(handle);
    if (rc != SQLITE_OK)
        ThrowResult(rc, handle);
    handle = nullptr;
}

void CppSQLite3DB::ApplyBusyTimeout(int ms) {
    busyTimeoutMs = ms;
    InstallWaitHandlers();
}

void CppSQLite3DB::StopWhen(const std::atomic<bool>* stop) {
    stopFlag = stop;
    InstallWaitHandlers();
}

void CppSQLite3DB::InstallWaitHandlers() {
    if (!handle)
        return;
    if (stopFlag == nullptr) {
        sqlite3_busy_timeout(handle, busyTimeoutMs);
        return;
    }
    sqlite3_busy_handler(handle, &CppSQLite3DB::OnBusy, this);
    // Checked every few thousand virtual machine steps: cheap, and a long sort or scan ends within milliseconds.
    sqlite3_progress_handler(handle, 4096, &CppSQLite3DB::OnProgress, this);
}

int CppSQLite3DB::OnBusy(void* self, int attempt) {
    auto* db = static_cast<CppSQLite3DB*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        db->busySince = now;
    if (db->stopFlag->load(std::memory_order_relaxed))
        return 0;
    if (now - db->busySince >= std::chrono::milliseconds(db->busyTimeoutMs))
        return 0;
    // Short naps: a stop request is seen within a few milliseconds.
    sqlite3_sleep(attempt < 10 ? 1 : 5);
    return 1;
}

int CppSQLite3DB::OnProgress(void* self) {
    return static_cast<CppSQLite3DB*>(self)->stopFlag->load(std::memory_order_relaxed) ? 1 : 0;
}

int CppSQLite3DB::ExecuteCommand(const QString& sql) {
    RequireOpen();
    for (;;) {
        sqlite3_stmt* stmt = PrepareHandle(sql);
        if (sqlite3_step(stmt) == SQLITE_ERROR) {
            // The message is taken before finalize may replace it; the code is the step's own.
            const QString text = QString::fromUtf16(ConnectionMessage(handle));
            sqlite3_finalize(stmt);
            throw CppSQLite3Exception(SQLITE_ERROR, Utf16(text));
        }
        const int rc = sqlite3_finalize(stmt);
        if (rc != SQLITE_SCHEMA)
            return rc;
    }
}

CppSQLite3Query CppSQLite3DB::OpenQuery(const QString& sql) {
    return OpenQuery(sql, {});
}

CppSQLite3Query CppSQLite3DB::OpenQuery(const QString& sql, const std::vector<SqlValue>& values) {
    RequireOpen();
    for (;;) {
        sqlite3_stmt* stmt = PrepareHandle(sql);
        BindValues(stmt, values);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return CppSQLite3Query(handle, stmt, true);
        if (rc == SQLITE_ROW)
            return CppSQLite3Query(handle, stmt, false);
        // Legacy preparation: finalize tells the real cause; a changed schema means prepare again.
        const int result = sqlite3_finalize(stmt);
        if (result != SQLITE_SCHEMA)
            ThrowResult(result, handle);
    }
}

CppSQLite3Statement CppSQLite3DB::PrepareStatement(const QString& sql) {
    return CppSQLite3Statement(handle, PrepareHandle(sql));
}

QString CppSQLite3DB::LastErrorMessage() const {
    return handle ? QString::fromUtf16(ConnectionMessage(handle)) : QString();
}

void CppSQLite3DB::RequireOpen() const {
    if (!handle)
        ThrowWrapper(u"Database not open");
}

sqlite3_stmt* CppSQLite3DB::PrepareHandle(const QString& sql) {
    RequireOpen();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare16(handle, Utf16(sql), -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        ThrowResult(rc, handle);
    return stmt;
}

void CppSQLite3DB::BindValues(sqlite3_stmt* stmt, const std::vector<SqlValue>& values) {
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
            throw CppSQLite3Exception(rc, value.kind == SqlValue::Kind::Text ? u"Error binding text param"
                                                                             : u"Error binding int param");
        }
    }
}
