/*
 * Builds small client databases for tests through one writing connection and reads them back
 * through separate read-only ones. FixtureDb creates the tables, prepares the message inserter and
 * turns each fixture value into a row. The reading helpers all run through ForEachRow, which
 * opens, steps and closes by itself, so they see only what the writer has committed. The chat name
 * helpers hash their input, so equal arguments give equal names in each run.
 */
#include "tools/FixtureDb.h"

#include "tools/ClientSchema.h"
#include "tools/SampleSqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>

using namespace sample;

namespace {

SqlText ToSql(const QString& s) {
    SqlText t;
    if (!s.isNull())
        t.Set(s.toStdString());
    return t;
}

std::string Utf8(const QString& s) {
    return s.toUtf8().toStdString();
}

QString HexOf(const QString& text, int digits) {
    // A SHA-1 has 40 hex digits, so a larger count still gives 40.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(digits));
}

// Runs a read-only query over a fresh connection and hands every row to the callback.
template <class F> void ForEachRow(const QString& dbPath, const char* sql, F&& row) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(Utf8(dbPath).c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so it has to be closed on
        // this path too.
        sqlite3_close(handle);
        throw std::runtime_error("cannot open " + Utf8(dbPath));
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        // The message text belongs to the connection, so it is copied before the close.
        const std::string message = sqlite3_errmsg(handle);
        sqlite3_close(handle);
        throw std::runtime_error(message);
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(stmt);
    const std::string message = sqlite3_errmsg(handle);
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(message);
}

} // namespace

FixtureDb::FixtureDb(const QString& path, MessagesKey key)
    : dbPath(path), db(std::make_unique<Db>(Utf8(path))), messagesKey(key) {
    // Each row commits on its own; without syncs that stays fast and the file is always complete.
    db->Exec("PRAGMA synchronous=OFF");
    CreateClientTables(*db, key);
    CreateClientIndexes(*db);
    insertMessage = std::make_unique<MessageInserter>(*db);
    // The file may already hold rows, so numbering goes on from the highest id. In an empty table
    // max(id) is NULL, which reads as 0, and the first message gets id 1.
    if (key == MessagesKey::IdWithoutRowid)
        lastId = QueryInt(path, "SELECT max(id) FROM Messages");
}

FixtureDb::~FixtureDb() {
    Close();
}

void FixtureDb::Close() {
    // The inserter's statement was prepared on db and has to go first. A second call does nothing,
    // but no Add or Exec call may follow, since both pointers are then null.
    insertMessage.reset();
    db.reset();
}

void FixtureDb::AddAccount(const QString& skypename) {
    Stmt insert(*db, "INSERT INTO Accounts (is_permanent, status, skypename) VALUES (1, 7, ?1)");
    const SqlText name = ToSql(skypename);
    insert.BindTextOrNull(1, name.value, name.null);
    insert.Run();
}

void FixtureDb::AddContact(const QString& skypename, const QString& displayname) {
    // ?2 stands twice, so one bound value fills both displayname and fullname.
    Stmt insert(*db, "INSERT INTO Contacts (is_permanent, type, skypename, displayname, fullname) "
                     "VALUES (1, 1, ?1, ?2, ?2)");
    const SqlText name = ToSql(skypename);
    const SqlText display = ToSql(displayname);
    insert.BindTextOrNull(1, name.value, name.null);
    insert.BindTextOrNull(2, display.value, display.null);
    insert.Run();
}

qint64 FixtureDb::AddMessage(const FixtureMessage& m) {
    MessageRow row;
    row.id = m.id.value_or(0);
    row.author = ToSql(m.author);
    row.body = ToSql(m.body);
    row.timestamp = m.timestamp;
    row.timestampNull = m.nullTimestamp;
    row.dialogPartner = ToSql(m.dialogPartner);
    row.chatname = ToSql(m.chatname);
    row.fromDispname = ToSql(m.fromDispname);
    row.type = m.type;
    // MessageRow uses id 0 for "none given", so an explicit 0 would silently turn into some other
    // id.
    if (m.id && *m.id == 0)
        throw std::runtime_error("FixtureMessage: id 0 cannot be written (0 means \"next id\")");
    if (!m.idText.isNull())
        row.idText = ToSql(m.idText);
    if (messagesKey != MessagesKey::IdWithoutRowid) {
        insertMessage->Insert(row);
        return db->LastInsertRowid();
    }
    // Such a table has no rowid to number the rows, and its last insert id stays untouched.
    if (!m.id)
        row.id = lastId + 1;
    insertMessage->Insert(row);
    // An explicit id below the highest must not pull the counter back: after 10, writing 5 keeps
    // lastId at 10 and the next message gets 11.
    lastId = std::max<qint64>(lastId, row.id);
    return row.id;
}

QList<qint64> FixtureDb::AddMessages(const QList<FixtureMessage>& messages) {
    QList<qint64> ids;
    // One transaction for the whole list: if a message throws, none of the list stays in the file.
    db->Exec("BEGIN");
    try {
        for (const FixtureMessage& m : messages)
            ids << AddMessage(m);
    } catch (...) {
        db->Exec("ROLLBACK");
        throw;
    }
    db->Exec("COMMIT");
    return ids;
}

void FixtureDb::Exec(const QString& sql) {
    db->Exec(Utf8(sql));
}

QString MakeProfileFolder(const QString& appData, const QString& account) {
    const QString folder = QDir(appData).filePath("Skype/" + account);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + Utf8(folder));
    return folder;
}

QString MakeProfileDb(const QString& appData, const QString& account) {
    return MakeProfileFolder(appData, account) + "/main.db";
}

QString OneToOneChatName(const QString& first, const QString& second) {
    // The newline keeps the two names apart in the hash, so "ab" with "c" differs from "a" with
    // "bc". Swapping the names gives another chat name.
    return "#" + first + "/$" + second + ";" + HexOf(first + '\n' + second, 16);
}

QString GroupChatName(const QString& creator, int number) {
    const QString key = creator + '\n' + QString::number(number);
    // The second hash gets an extra newline, otherwise both halves would show the same digits.
    return "#" + creator + "/$" + HexOf(key, 16) + ";" + HexOf(key + '\n', 16);
}

qint64 CountMessages(const QString& dbPath) {
    return QueryInt(dbPath, "SELECT count(*) FROM Messages");
}

QList<qint64> MessageIds(const QString& dbPath) {
    QList<qint64> ids;
    // In a table without a key on id, a NULL or non-numeric text id reads as 0.
    ForEachRow(dbPath, "SELECT id FROM Messages ORDER BY id",
               [&](sqlite3_stmt* s) { ids << sqlite3_column_int64(s, 0); });
    return ids;
}

QStringList MessageBodies(const QString& dbPath) {
    QStringList bodies;
    ForEachRow(dbPath, "SELECT body_xml FROM Messages ORDER BY id", [&](sqlite3_stmt* s) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // sqlite3_column_bytes comes after sqlite3_column_text, so it gives the length of the
        // UTF-8 form just fetched.
        bodies << (text ? QString::fromUtf8(text, sqlite3_column_bytes(s, 0)) : QString());
    });
    return bodies;
}

qint64 QueryInt(const QString& dbPath, const QString& sql) {
    qint64 value = 0;
    bool first = true;
    const std::string text = Utf8(sql);
    ForEachRow(dbPath, text.c_str(), [&](sqlite3_stmt* s) {
        // Later rows are stepped through but ignored, so an error in one of them still throws.
        if (first)
            value = sqlite3_column_int64(s, 0);
        first = false;
    });
    return value;
}
