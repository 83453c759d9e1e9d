#pragma once

// A main.db with a history to delete (bob's) and one to keep (carol's), each message's text its own, written in
// several transactions so older copies of pages are in the journal or WAL as well. In WAL mode every transaction
// stays in the WAL, never checkpointed, as a client that is still running or was killed leaves it.
#include "tests/support/ScratchDisk.h"
#include "tools/FixtureDb.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

enum class JournalKind { Rollback, Wal };

struct TwoContactsDb {
    static constexpr int kEach = 120;
    QList<qint64> bobIds;
    std::vector<QByteArray> bobTexts, carolTexts;

    static QByteArray Text(const char* who, int i) { return QByteArray(who) + "-said-" + QByteArray::number(i) + ";"; }

    // Builds the database at `built` (on an ordinary disk, so what building leaves behind is not where a test
    // looks) and copies its files, as they are between transactions, to `copy` and copy's -wal.
    void Make(const QString& built, JournalKind kind, const QString& copy) {
        FixtureDb fixture(built);
        fixture.AddAccount("me");
        sqlite3* holder = nullptr;
        if (kind == JournalKind::Wal) {
            fixture.Exec("PRAGMA journal_mode=WAL");
            fixture.Exec("PRAGMA wal_autocheckpoint=0");
            // A second connection keeps the WAL from being checkpointed when the fixture closes.
            ASSERT_EQ(sqlite3_open(QFile::encodeName(built).constData(), &holder), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(holder, "select count(*) from Messages", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        for (int batch = 0; batch < 4; ++batch) {
            QList<FixtureMessage> messages;
            for (int i = batch * kEach / 4; i < (batch + 1) * kEach / 4; ++i) {
                for (const char* who : {"bob", "carol"}) {
                    const QByteArray text = Text(who, i);
                    (who[0] == 'b' ? bobTexts : carolTexts).push_back(text);
                    messages << FixtureMessage{who, QString::fromLatin1(text + QByteArray(100, 'x')), 1500000000 + i,
                                               QString::fromLatin1(who)};
                }
            }
            const QList<qint64> ids = fixture.AddMessages(messages);
            for (int i = 0; i < ids.size(); i += 2)
                bobIds << ids[i];
        }
        fixture.Close();
        for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
            if (!QFileInfo::exists(built + suffix))
                continue;
            QFile from(built + suffix), to(copy + suffix);
            ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly));
            to.write(from.readAll());
            // On the disk before the deletion, as a file the client wrote long ago.
            ASSERT_TRUE(SyncToDisk(to));
        }
        if (holder != nullptr) {
            ASSERT_TRUE(QFileInfo(copy + "-wal").size() > 0);
            sqlite3_close(holder);
        }
    }
};
