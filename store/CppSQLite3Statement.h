#pragma once

#include <QtGlobal>
#include <atomic>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement run for its effect, once per item: BindInt, ExecuteUpdate, Reset.
// Built by CppSQLite3DB::PrepareStatement; the connection must outlive it.
class CppSQLite3Statement {
public:
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(CppSQLite3Statement&&) = delete;
    virtual ~CppSQLite3Statement();

    void BindInt(int index, int value);
    void BindInt64(int index, qint64 value);
    // Steps once and returns the number of rows changed; the statement is reset either way.
    int ExecuteUpdate();
    void Reset();
    void Finalize();

private:
    friend class CppSQLite3DB;
    CppSQLite3Statement(sqlite3* db, sqlite3_stmt* stmt, std::atomic<bool>* waiting);

    void RequireOpen() const;
    void RequireHandle() const;

    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::atomic<bool>* waiting = nullptr; // the connection's ReportWaitingTo flag
};
