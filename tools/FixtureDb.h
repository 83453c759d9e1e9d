#pragma once

#include "tools/ClientSchema.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Small main.db files for tests, with the chat client's full table layout. A null QString is written as
// SQL NULL, an empty one as ''. Failures throw std::runtime_error (a test reports it as a failure).
// Every member has a default initializer, so that {"alice", "hi", 1000} compiles without
// -Wmissing-field-initializers.
struct FixtureMessage {
    QString author{};
    QString body{};
    qint64 timestamp = 0;
    QString dialogPartner{};
    QString chatname{};
    QString fromDispname{};
    std::optional<qint64> id{};
    bool nullTimestamp = false;
    int type = 61;
    // Written as the id in place of `id` when not null; for a table without a key on id.
    QString idText{};
};

class FixtureDb {
public:
    // Creates the file with the client's tables and indexes (an existing file keeps its rows). With
    // MessagesKey::IdWithoutRowid a message without an id gets the next one; with MessagesKey::None it keeps a
    // NULL id, and ids may repeat.
    explicit FixtureDb(const QString& path, sample::MessagesKey key = sample::MessagesKey::Id);
    ~FixtureDb();
    FixtureDb(const FixtureDb&) = delete;
    FixtureDb& operator=(const FixtureDb&) = delete;

    void AddAccount(const QString& skypename);
    void AddContact(const QString& skypename, const QString& displayname = QString());
    // Returns the row's id; in a table without a key on id, its rowid.
    qint64 AddMessage(const FixtureMessage& m);
    QList<qint64> AddMessages(const QList<FixtureMessage>& messages);
    void Exec(const QString& sql);
    void Close();

    QString path() const { return dbPath; }

private:
    QString dbPath;
    std::unique_ptr<sample::Db> db;
    std::unique_ptr<sample::MessageInserter> insertMessage;
    sample::MessagesKey messagesKey;
    qint64 lastId = 0; // the highest id written, for a table WITHOUT ROWID
};

// Creates <appData>/Skype/<account>/ and returns that folder.
QString MakeProfileFolder(const QString& appData, const QString& account);
// The main.db path inside a new profile folder (the file itself is not created).
QString MakeProfileDb(const QString& appData, const QString& account);

// A one-to-one chat name as the client writes it: "#first/$second;<16 hex digits>", the digits derived
// from the names so that fixtures stay stable.
QString OneToOneChatName(const QString& first, const QString& second);
// A group chat name: "#creator/$<16 hex>;<16 hex>".
QString GroupChatName(const QString& creator, int number = 1);

// Reading back, for assertions. Each opens the file, reads and closes.
qint64 CountMessages(const QString& dbPath);
QList<qint64> MessageIds(const QString& dbPath);            // ascending
QStringList MessageBodies(const QString& dbPath);           // in id order, NULL as a null QString
qint64 QueryInt(const QString& dbPath, const QString& sql); // first column of the first row, 0 without rows
