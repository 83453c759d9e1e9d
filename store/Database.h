#pragma once

#include "store/Query.h"
#include "store/SqlValue.h"
#include "store/Statement.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One SQLite connection, opened for one operation and closed by destruction. Declare it before
// the queries and statements made from it, so they are finalized first.
class Database {
public:
    static constexpr int kDefaultBusyTimeoutMs = 60000;

    Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database();

    // Opens an existing file only; a path that is no file throws an error that IsMissingFile. On other failures
    // SQLite's handle is kept for release.
    void Open(const QString& path);
    void Close();
    // The most the connection waits for locks, in total over all its statements until the next Open: a
    // transaction whose start waited has only the rest of the time left for its commit.
    void ApplyBusyTimeout(int ms);
    // Once *stop turns true, a wait for a lock gives up (SQLITE_BUSY) and a running statement is interrupted
    // (SQLITE_INTERRUPT), so a thread asked to stop is never held by the database. Until then locks are waited
    // for within the busy time-out. The flag must outlive the connection.
    void StopWhen(const std::atomic<bool>* stop);
    // *waiting is true while a statement waits for a lock another connection holds, and false again once the
    // statement goes on or gives up. Set it before making queries and statements; the flag must outlive them and
    // the connection.
    void ReportWaitingTo(std::atomic<bool>* waiting);

    // For statements without rows; returns the finalize result (0, or e.g. SQLITE_BUSY) and
    // throws only when the step reports SQLITE_ERROR or preparation fails.
    int ExecuteCommand(const QString& sql);
    Query OpenQuery(const QString& sql);
    // Binds `values` to parameters 1, 2, … before the first step.
    Query OpenQuery(const QString& sql, const std::vector<SqlValue>& values);
    Statement PrepareStatement(const QString& sql);

    bool IsOpen() const { return handle != nullptr; }
    // SQLite's text for the connection's last result, e.g. after ExecuteCommand returned a code.
    QString LastErrorMessage() const;
    // Rows the connection's last finished insert, update or delete changed.
    qint64 LastChanges() const;
    // SQLite's own handle, for work on the files beside the database while this connection holds its lock (the
    // journal's clearing); null when closed.
    sqlite3* Handle() const { return handle; }

private:
    void RequireOpen() const;
    sqlite3_stmt* PrepareHandle(const QString& sql);
    void BindValues(sqlite3_stmt* stmt, const std::vector<SqlValue>& values);

    void InstallWaitHandlers();
    static int OnBusy(void* self, int attempt);
    static int OnProgress(void* self);

    sqlite3* handle = nullptr;
    int busyTimeoutMs = kDefaultBusyTimeoutMs;
    const std::atomic<bool>* stopFlag = nullptr;
    std::atomic<bool>* waitingFlag = nullptr;
    // Time spent waiting for locks since Open: the budget all statements share.
    std::chrono::steady_clock::duration busySpent{};
};
