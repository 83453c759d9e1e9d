/*
 * Checks the database writer that other tests build their fixtures with. Each test writes messages
 * through FixtureDb and reads the file back with the SqlRows helpers, over a separate connection.
 * The cases cover NULL against empty values, the numbering of rows, chat names, reopening an
 * existing file, and the three kinds of key that Messages can have.
 */
#include "tools/FixtureDb.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SqlRows.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(FixtureDb, WritesMessagesAsGivenNullsApartFromEmpties) {
    TempDir dir;
    const QString path = MakeProfileDb(dir.path(), "alice");
    EXPECT_EQ(path, dir.path() + "/Skype/alice/main.db");
    EXPECT_TRUE(QFileInfo(dir.path() + "/Skype/alice").isDir());

    FixtureDb db(path);
    db.AddAccount("alice");
    db.AddContact("bob", "Bob B");
    db.AddContact("carol");
    const qint64 first = db.AddMessage({"alice", "hi &apos;bob&apos;", 1000, "bob", OneToOneChatName("alice", "bob")});
    FixtureMessage odd;
    // An author that is empty but not null, beside a body that is null: the file must keep the two
    // apart.
    odd.author = "";
    odd.body = QString();
    odd.fromDispname = "Bob B";
    odd.id = 77;
    odd.nullTimestamp = true;
    odd.type = 30;
    EXPECT_EQ(db.AddMessage(odd), 77);
    // Neither message gives an id, so numbering goes on from the highest one: 77 is followed by 78
    // and 79.
    const QList<qint64> more = db.AddMessages({{"bob", "a"}, {"bob", "b", -5}});
    db.Close();

    EXPECT_EQ(first, 1);
    EXPECT_EQ(more, QList<qint64>({78, 79}));
    EXPECT_EQ(MessageIds(path), QList<qint64>({1, 77, 78, 79}));
    EXPECT_EQ(CountMessages(path), 4);
    const QStringList bodies = MessageBodies(path);
    EXPECT_EQ(bodies[0], "hi &apos;bob&apos;");
    EXPECT_TRUE(bodies[1].isNull());

    const QList<QVariantList> rows = SqlRows(
        path, "SELECT author, timestamp, dialog_partner, chatname, from_dispname, type FROM Messages ORDER BY id");
    // The message set neither a display name nor a type, so the row shows the defaults: NULL and
    // 61.
    EXPECT_EQ(rows[0],
              QVariantList({"alice", qint64(1000), "bob", OneToOneChatName("alice", "bob"), QVariant(), qint64(61)}));
    EXPECT_EQ(rows[1], QVariantList({"", QVariant(), QVariant(), QVariant(), "Bob B", qint64(30)}));
    EXPECT_EQ(rows[3][1], QVariant(qint64(-5)));
    EXPECT_EQ(SqlRows(path, "SELECT skypename, displayname FROM Contacts ORDER BY id"),
              QList<QVariantList>({{"bob", "Bob B"}, {"carol", QVariant()}}));
    EXPECT_EQ(SqlValue(path, "SELECT skypename FROM Accounts"), QVariant("alice"));

    // The full client layout, so that statements of the program prepare as on a real file.
    EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM pragma_table_info('Messages')").toInt(), 36);
    // The INTEGER PRIMARY KEY is the rowid itself and adds no index to this count.
    EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM pragma_index_list('Messages')").toInt(), 6);
}

TEST(FixtureDb, ChatNamesFollowTheClientsForm) {
    const QString one = OneToOneChatName("alice", "bob");
    EXPECT_TRUE(one.startsWith("#alice/$bob;")) << one.toStdString();
    // 16 characters follow the semicolon: 12 for "#alice/$bob;" and 16 more make 28.
    EXPECT_EQ(one.size(), QString("#alice/$bob;").size() + 16);
    EXPECT_EQ(one, OneToOneChatName("alice", "bob"));
    EXPECT_NE(one, OneToOneChatName("bob", "alice"));
    const QString group = GroupChatName("alice", 2);
    EXPECT_TRUE(group.startsWith("#alice/$"));
    // In a group's name the 16 characters stand before the semicolon, which is therefore at index
    // 8 + 16 = 24.
    EXPECT_EQ(group.indexOf(';'), QString("#alice/$").size() + 16);
    EXPECT_NE(group, GroupChatName("alice", 3));
}

TEST(FixtureDb, ReopeningKeepsRowsAndSqlErrorsThrow) {
    TempDir dir;
    const QString path = dir.file("main.db");
    {
        // Closed by leaving the scope, without a call to Close; the row must still be there
        // afterwards.
        FixtureDb db(path);
        db.AddMessage({"alice", "one"});
    }
    FixtureDb again(path);
    again.AddMessage({"alice", "two"});
    EXPECT_THROW(again.Exec("SELECT nope FROM Messages"), std::runtime_error);
    FixtureMessage duplicate{"alice", "dup"};
    // Id 1 belongs to "one", so the primary key refuses this row, and the last check finds no
    // trace of it.
    duplicate.id = 1;
    EXPECT_THROW(again.AddMessage(duplicate), std::runtime_error);
    again.Close();
    EXPECT_EQ(MessageBodies(path), QStringList({"one", "two"}));
}

// Rows a real file may hold although the client never writes them: ids that are NULL, text or repeated.
TEST(FixtureDb, MessagesWithoutAKeyOnIdHoldAnyIds) {
    TempDir dir;
    const QString path = dir.file("main.db");
    FixtureDb db(path, sample::MessagesKey::None);
    FixtureMessage text{"bob", "text id"};
    text.idText = "x7";
    FixtureMessage five{"bob", "five"};
    five.id = 5;
    FixtureMessage fiveAgain{"alice", "five again"};
    fiveAgain.id = 5;
    // The returned numbers are rowids, not ids: the four rows get 1 to 4 while their id column
    // holds NULL, "x7", 5 and 5.
    EXPECT_EQ(db.AddMessages({{"bob", "no id"}, text, five, fiveAgain}), QList<qint64>({1, 2, 3, 4}));
    db.Close();

    // Sorted by rowid because these ids give no usable order. "x7" stays text in the INTEGER
    // column, since SQLite converts only text that looks like a number.
    EXPECT_EQ(SqlRows(path, "SELECT id, author, body_xml FROM Messages ORDER BY rowid"),
              QList<QVariantList>({{QVariant(), "bob", "no id"},
                                   {"x7", "bob", "text id"},
                                   {qint64(5), "bob", "five"},
                                   {qint64(5), "alice", "five again"}}));
    EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM pragma_table_info('Messages')").toInt(), 36);
    EXPECT_EQ(SqlValue(path, "SELECT count(*) FROM pragma_table_info('Messages') WHERE pk > 0").toInt(), 0);
}

TEST(FixtureDb, MessagesWithoutRowidNumberTheirRows) {
    TempDir dir;
    const QString path = dir.file("main.db");
    {
        FixtureDb db(path, sample::MessagesKey::IdWithoutRowid);
        FixtureMessage ten{"bob", "ten"};
        ten.id = 10;
        // A table without rowids numbers nothing by itself, yet a message without an id must get
        // one: 1 in the empty table, then 10 as given, then 11 as the next after the highest.
        EXPECT_EQ(db.AddMessages({{"bob", "first"}, ten, {"bob", "next"}}), QList<qint64>({1, 10, 11}));
    }
    // A new object has to go on from the ids in the file, so 11 is followed by 12. The temporary
    // is gone at the end of this statement, before the file is read again.
    EXPECT_EQ(FixtureDb(path, sample::MessagesKey::IdWithoutRowid).AddMessage({"bob", "reopened"}), 12);
    EXPECT_EQ(MessageIds(path), QList<qint64>({1, 10, 11, 12}));
    EXPECT_TRUE(
        SqlValue(path, "SELECT sql FROM sqlite_master WHERE name = 'Messages'").toString().endsWith(") WITHOUT ROWID"));
}

} // namespace
