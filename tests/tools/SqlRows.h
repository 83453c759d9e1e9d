/*
 * Runs SQL on a database file and returns the result as Qt values for tests to compare. SqlColumn
 * and SqlValue narrow what SqlRows returns to the first column and the first cell. Each call opens
 * and closes a read-only connection of its own, so it sees only what the writer has committed. A
 * file that cannot be opened or a statement that does not compile throws std::runtime_error.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <sqlite3.h>
#include <stdexcept>

// Every row of a query on a database file, read over its own connection: NULL as an invalid QVariant,
// integers as qint64, text as QString, blobs as QByteArray.
inline QList<QVariantList> SqlRows(const QString& dbPath, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite may hand out a connection even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + dbPath.toStdString());
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        // Copied before closing, because the text belongs to the connection.
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    QList<QVariantList> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL:
                row << QVariant();
                break;
            case SQLITE_INTEGER:
                row << QVariant(qint64(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_BLOB:
                row << QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                  sqlite3_column_bytes(stmt, i));
                break;
            // Takes REAL values as well as text, so a floating-point number arrives as its written
            // form.
            default:
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                         sqlite3_column_bytes(stmt, i));
            }
        }
        rows << row;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The first column of every row.
inline QVariantList SqlColumn(const QString& dbPath, const QString& sql) {
    QVariantList values;
    for (const QVariantList& row : SqlRows(dbPath, sql))
        values << row.value(0);
    return values;
}

// Gives an invalid QVariant both for a NULL and for a query without rows.
inline QVariant SqlValue(const QString& dbPath, const QString& sql) {
    return SqlColumn(dbPath, sql).value(0);
}
