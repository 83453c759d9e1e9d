/*
 * Walks the rows of one prepared SQLite statement and reads values from the current row. Advance
 * moves the cursor and AtEnd tells whether a row is left, so callers check AtEnd before they read.
 * A null stmt marks a query with nothing to read; stepping it or reading a column then throws
 * DatabaseError. Moving a query passes the statement on, so that it is finalized once.
 */
#include "store/Query.h"

#include "store/SqliteErrors.h"

#include <QStringView>
#include <sqlite3.h>

using namespace SqliteErrors;

Query::Query() = default;

Query::Query(sqlite3* db, sqlite3_stmt* stmt, bool atEnd, std::atomic<bool>* waiting)
    : db(db), stmt(stmt), atEnd(atEnd), columnCount(sqlite3_column_count(stmt)), ownsStatement(true), waiting(waiting) {
}

Query::Query(Query&& other) noexcept {
    TakeFrom(other);
}

Query& Query::operator=(Query&& other) {
    if (this == &other)
        return *this;
    try {
        Finalize();
    } catch (const DatabaseError&) {
        // The old statement is gone either way; its error belongs to a query nobody reads any more.
    }
    // Must follow Finalize: TakeFrom overwrites stmt without finalizing it, so the old statement
    // would leak.
    TakeFrom(other);
    return *this;
}

Query::~Query() {
    try {
        Finalize();
    } catch (const DatabaseError&) {
    }
}

void Query::TakeFrom(Query& other) noexcept {
    db = other.db;
    stmt = other.stmt;
    atEnd = other.atEnd;
    columnCount = other.columnCount;
    ownsStatement = other.ownsStatement;
    waiting = other.waiting;
    // With stmt null the source's destructor finalizes nothing, and later reads from it throw.
    other.stmt = nullptr;
    other.atEnd = true;
    other.columnCount = 0;
    other.ownsStatement = false;
}

bool Query::AtEnd() {
    RequireHandle();
    return atEnd;
}

void Query::Advance() {
    RequireHandle();
    // Stepping a finished statement would start it over from the first row.
    if (atEnd)
        return;
    const int rc = sqlite3_step(stmt);
    EndWaiting(waiting);
    if (rc == SQLITE_DONE) {
        atEnd = true;
        return;
    }
    if (rc == SQLITE_ROW)
        return;
    // The statement was prepared with the legacy entry point: the specific code comes from finalize.
    const int result = sqlite3_finalize(stmt);
    // Cleared before the throw, or the destructor would finalize the same statement twice.
    stmt = nullptr;
    ThrowResult(result, db);
}

const char16_t* Query::ColumnText(int index) {
    RequireHandle();
    RequireIndex(index);
    return static_cast<const char16_t*>(sqlite3_column_text16(stmt, index));
}

QStringView Query::ColumnView(int index) {
    const char16_t* text = ColumnText(index);
    if (!text)
        return QStringView();
    // Asked after the text, so that it counts the UTF-16 form.
    const int bytes = sqlite3_column_bytes16(stmt, index);
    // The byte count leaves out the terminator: five UTF-16 units give 10 bytes and a length of 5.
    return QStringView(text, bytes / 2);
}

QString Query::ColumnString(int index) {
    return ColumnView(index).toString();
}

const char16_t* Query::ColumnTextByName(const QString& name) {
    return ColumnText(ColumnIndex(name));
}

// SQLite reads NULL as 0, so the type is asked first to tell it from a stored 0. ColumnType also
// makes the handle and index checks for the read.
int Query::ColumnInt(int index, int nullValue) {
    if (ColumnType(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int(stmt, index);
}

qint64 Query::ColumnInt64(int index, qint64 nullValue) {
    if (ColumnType(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int64(stmt, index);
}

// Ask before reading the same column as text: SQLite leaves the type undefined after a conversion.
bool Query::ColumnIsInteger(int index) {
    return ColumnType(index) == SQLITE_INTEGER;
}

void Query::Finalize() {
    if (!stmt || !ownsStatement)
        return;
    const int result = sqlite3_finalize(stmt);
    stmt = nullptr;
    if (result != SQLITE_OK)
        ThrowResult(result, db);
}

void Query::RequireHandle() const {
    if (!stmt)
        ThrowWrapper(u"Null Virtual Machine pointer");
}

// With 3 columns, 0 to 2 pass; with none, the upper bound is -1 and every index throws.
void Query::RequireIndex(int index) const {
    if (index < 0 || index > columnCount - 1)
        ThrowWrapper(u"Invalid field index requested");
}

// Of several columns with the same name the first wins; a null or unknown name throws.
int Query::ColumnIndex(const QString& name) const {
    RequireHandle();
    if (!name.isNull()) {
        for (int i = 0; i < columnCount; ++i) {
            const auto* columnName = static_cast<const char16_t*>(sqlite3_column_name16(stmt, i));
            // Exact and case-sensitive, unit by unit.
            if (columnName && QStringView(columnName) == QStringView(name))
                return i;
        }
    }
    ThrowWrapper(u"Invalid field name requested");
}

int Query::ColumnType(int index) const {
    RequireHandle();
    RequireIndex(index);
    return sqlite3_column_type(stmt, index);
}
