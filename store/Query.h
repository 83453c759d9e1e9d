#pragma once

#include <QString>
#include <QStringView>
#include <atomic>

struct sqlite3;
struct sqlite3_stmt;

// Forward-only cursor over the rows of one statement. Built by Database::OpenQuery; exactly one
// query owns a statement, and assignment hands it over. The connection must outlive the query.
class Query {
public:
    Query();
    Query(Query&& other) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    // Finalizes this query's statement (ignoring a failure), then takes over the other's.
    Query& operator=(Query&& other);
    virtual ~Query();

    bool AtEnd();
    void Advance();

    // Valid until the next Advance, assignment or destruction; null for SQL NULL.
    const char16_t* ColumnText(int index);
    // ColumnText with its length, valid until the query moves on; a null view for SQL NULL.
    QStringView ColumnView(int index);
    // A copy of ColumnText; a null QString for SQL NULL.
    QString ColumnString(int index);
    const char16_t* ColumnTextByName(const QString& name);
    int ColumnInt(int index, int nullValue);
    // Message ids are 64-bit in the file; a 32-bit read would name another row.
    qint64 ColumnInt64(int index, qint64 nullValue);
    // True when the value is stored as an integer: NULL, text, real and blob values are not, even where a read
    // would convert them to one.
    bool ColumnIsInteger(int index);
    int ColumnCount() const { return columnCount; }

    // Finalizes the statement now rather than at destruction.
    void Finalize();

private:
    friend class Database;
    Query(sqlite3* db, sqlite3_stmt* stmt, bool atEnd, std::atomic<bool>* waiting);

    void RequireHandle() const;
    void RequireIndex(int index) const;
    int ColumnIndex(const QString& name) const;
    int ColumnType(int index) const;
    void TakeFrom(Query& other) noexcept;

    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool atEnd = true;
    int columnCount = 0;
    bool ownsStatement = false;
    std::atomic<bool>* waiting = nullptr; // the connection's ReportWaitingTo flag
};
