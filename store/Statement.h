#pragma once

#include <QtGlobal>
#include <atomic>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement run for its effect, once per item: BindInt, ExecuteUpdate, Reset.
// Built by Database::PrepareStatement; the connection must outlive it.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    virtual ~Statement();

    void BindInt(int index, int value);
    void BindInt64(int index, qint64 value);
    // Steps once and returns the number of rows changed; the statement is reset either way.
    int ExecuteUpdate();
    void Reset();
    void Finalize();

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::atomic<bool>* waiting);

    void RequireOpen() const;
    void RequireHandle() const;

    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::atomic<bool>* waiting = nullptr; // the connection's ReportWaitingTo flag
};
