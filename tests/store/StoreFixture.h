/*
 * Builds a message database for a test and inspects the result afterwards. WriteMessagesDb creates
 * the file and its tables and fills Messages in a single transaction, using ExecRaw for SQL
 * without parameters and BindText for text that may be NULL. IdsIn and FileContains look at the
 * finished file from outside, one through its own connection and one through the raw bytes. Both
 * see what has reached the file, not what a connection still holds in an open transaction.
 */
#pragma once

// Small message databases written with SQLite's own C interface, independent of the wrapper.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <set>
#include <sqlite3.h>
#include <vector>

// GoogleTest finds this overload by argument lookup and prints readable text in failure messages
// instead of the object's bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A null QString or an empty optional becomes SQL NULL, while an empty but non-null QString is
// stored as empty text; the tests rely on that difference.
struct FixtureMessage {
    int id;
    QString author;
    QString partner;
    QString chatname;
    std::optional<int> timestamp;
    QString body = QStringLiteral("hello");
};

// A failed ASSERT leaves just this helper; the calling function carries on with its next line.
inline void ExecRaw(sqlite3* db, const char* sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// The length is given in bytes, two per UTF-16 unit, so "hello" passes 10. SQLITE_TRANSIENT makes
// SQLite copy the text, which is needed because the upper-case author is a temporary that is gone
// before the step.
inline void BindText(sqlite3_stmt* stmt, int index, const QString& text) {
    if (text.isNull())
        sqlite3_bind_null(stmt, index);
    else
        sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// The client's tables as far as the program reads them, with `rows` in Messages; UTF-8 like the
// client's own files.
inline void WriteMessagesDb(const QString& path, const std::vector<FixtureMessage>& rows) {
    sqlite3* db = nullptr;
    // The function that opens by a UTF-8 path also makes a new database store its text as UTF-8;
    // sqlite3_open16 would choose UTF-16.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The transaction begun here stays open across all inserts until the commit below.
    ExecRaw(db, "pragma synchronous = off; begin; create table Messages (id integer primary key, body_xml text, author "
                "text, from_dispname text,"
                " dialog_partner text, timestamp integer, chatname text);"
                "create table Contacts (skypename text); create table Accounts (skypename text);");
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "insert into Messages (id, body_xml, author, from_dispname, dialog_partner,"
                                 " timestamp, chatname) values (?, ?, ?, ?, ?, ?, ?)",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    for (const FixtureMessage& row : rows) {
        sqlite3_bind_int(insert, 1, row.id);
        BindText(insert, 2, row.body);
        BindText(insert, 3, row.author);
        BindText(insert, 4, row.author.isNull() ? QString() : row.author.toUpper());
        BindText(insert, 5, row.partner);
        if (row.timestamp)
            sqlite3_bind_int(insert, 6, *row.timestamp);
        else
            sqlite3_bind_null(insert, 6);
        BindText(insert, 7, row.chatname);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // A reset keeps the old bindings, so all seven parameters are bound again for the next
        // row, NULLs included.
        sqlite3_reset(insert);
    }
    // Must precede the close, which SQLite refuses while a statement is alive.
    sqlite3_finalize(insert);
    ExecRaw(db, "commit;");
    sqlite3_close(db);
}

// Whether the file holds `text` in either of SQLite's text encodings.
inline bool FileContains(const QString& path, const QString& text) {
    // A file that cannot be opened also gives false, just like a file without the text.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16);
}

// Gives an empty set both for an empty table and when the select cannot be prepared.
inline std::set<int> IdsIn(const QString& path) {
    std::set<int> ids;
    sqlite3* db = nullptr;
    sqlite3_open16(path.utf16(), &db);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select id from Messages", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ids.insert(sqlite3_column_int(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ids;
}
