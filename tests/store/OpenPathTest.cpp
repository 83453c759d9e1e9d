#include "store/DatabaseClasses.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

int MessageCount(Database& db) {
    return db.OpenQuery("select count(*) from Messages").ColumnInt(0, -1);
}

} // namespace

// A main.db picked from a deep backup folder opens, reads and takes a deletion; its journal comes and goes beside it.
// On Windows the deeper case is past the 260 characters of SQLite's default file layer, not only past MAX_PATH.
TEST(OpenPath, OpensADatabaseInADeepFolder) {
    const struct {
        const char* what;
        int length;
    } cases[] = {
        {"past MAX_PATH", 300},
#ifdef _WIN32
        {"past 1,040 bytes", 1100},
#endif
    };
    for (const auto& c : cases) {
        TempDir dir;
        QString folder = dir.path();
        for (int level = 1; folder.size() < c.length; ++level)
            folder += QStringLiteral("/Sicherung %1 \u00fcber alte Ger\u00e4te").arg(level, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkpath(folder)) << c.what;
        const QString deep = folder + QStringLiteral("/main.db");
        WriteMessagesDb(dir.file(QStringLiteral("main.db")), {{1, "john", "me", "#john/$me;1", 1000},
                                                              {2, "me", "john", "#john/$me;1", 2000},
                                                              {3, "john", "me", "#john/$me;1", 3000}});
        ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("main.db")), deep)) << c.what;
        {
            Database db;
            db.Open(deep);
            EXPECT_EQ(MessageCount(db), 3) << c.what;
            EXPECT_EQ(db.ExecuteCommand("delete from Messages where id = 2;"), 0) << c.what;
        }
        Database db;
        db.Open(deep);
        EXPECT_EQ(MessageCount(db), 2) << c.what;
        db.Close();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("main.db")}) << c.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{}) << c.what << ": nothing under another name";
    }
}

// Open never makes a database: a path that names no file (gone, never there, or a folder) is told apart from other
// failures, and nothing is left behind.
TEST(OpenPath, OpenNeverCreatesAndTellsAMissingFileApart) {
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("folder.db"))));
    QFile notADatabase(dir.file(QStringLiteral("text.db")));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write(QByteArray(4096, 'x'));
    notADatabase.close();
    const struct {
        const char* file;
        bool missing;
    } cases[] = {{"gone.db", true}, {"no/such/folder/main.db", true}, {"folder.db", true}, {"text.db", false}};
    for (const auto& c : cases) {
        bool missing = false;
        bool thrown = false;
        try {
            Database db;
            db.Open(dir.file(QString::fromUtf8(c.file)));
            db.OpenQuery("select count(*) from sqlite_master");
        } catch (const DatabaseError& e) {
            thrown = true;
            missing = e.IsMissingFile();
        }
        EXPECT_TRUE(thrown) << c.file;
        EXPECT_EQ(missing, c.missing) << c.file;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("gone.db"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("text.db")});
}
