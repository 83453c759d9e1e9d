/*
 * Pins down how the database wrapper behaves on real files: rows and NULLs, error codes and texts,
 * locks, stop requests, and the lifetime of statements and connections. Thrown turns an expected
 * DatabaseError into a value that can be compared. WrapperTest gives a test its own three-row
 * database, and IdsIn confirms over a second connection what was really committed. A recurring
 * rule is that OpenQuery takes the first step at once and that a connection closes only when its
 * statements are finalized.
 */
#include "store/DatabaseClasses.h"
#include "store/Statements.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The wrapper tests open their own plain transactions.
const QString kBeginTransaction = QStringLiteral("begin transaction;");

// Hands back a copy of the error, which outlives the caught object. Other exception types pass
// through and fail the test.
std::optional<DatabaseError> Thrown(const std::function<void()>& action) {
    try {
        action();
    } catch (const DatabaseError& e) {
        return e;
    }
    return std::nullopt;
}

// Keeps SQL NULL apart from empty text: a null pointer gives a null QString, a pointer to an empty
// string gives an empty one.
QString Text(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

TEST(DatabaseError, MessageIsNameCodeAndText) {
    struct Case {
        int code;
        const char16_t* text;
        QString message;
    };
    // The numbers probe the edges of the name table: 25 has a name and 26 has none, and 99 and 102
    // flank the named 100 and 101. A null text is accepted and leaves the part after the colon
    // empty.
    const Case cases[] = {
        {1000, u"Database not open", "CPPSQLITE_ERROR[1000]: Database not open"},
        {0, u"not an error", "SQLITE_OK[0]: not an error"},
        {5, u"database is locked", "SQLITE_BUSY[5]: database is locked"},
        {25, u"x", "SQLITE_RANGE[25]: x"},
        {26, u"file is not a database", "UNKNOWN_ERROR[26]: file is not a database"},
        {100, u"", "SQLITE_ROW[100]: "},
        {101, u"y", "SQLITE_DONE[101]: y"},
        {-1, nullptr, "UNKNOWN_ERROR[-1]: "},
        {99, u"z", "UNKNOWN_ERROR[99]: z"},
        {102, u"z", "UNKNOWN_ERROR[102]: z"},
        {1001, u"z", "UNKNOWN_ERROR[1001]: z"},
    };
    for (const Case& c : cases) {
        const DatabaseError e(c.code, c.text);
        EXPECT_EQ(e.Code(), c.code);
        EXPECT_EQ(Text(e.Message()), c.message);
        EXPECT_EQ(e.MessageString(), c.message);
    }
}

TEST(DatabaseError, CopiesOwnTheirMessage) {
    std::u16string text = u"disk I/O error";
    auto original = std::make_unique<DatabaseError>(10, text.c_str());
    // Overwrites the buffer the error was built from, and the original itself is destroyed below.
    // A copy that shared either storage would show wrong text or read freed memory.
    text.assign(u"changed");
    DatabaseError copy(*original);
    DatabaseError assigned(0, nullptr);
    assigned = *original;
    original.reset();
    EXPECT_EQ(Text(copy.Message()), "SQLITE_IOERR[10]: disk I/O error");
    EXPECT_EQ(Text(assigned.Message()), "SQLITE_IOERR[10]: disk I/O error");
}

// GoogleTest creates a new object for each test, so a test may delete rows or move the file
// without affecting another.
class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Row 2 has NULL in all columns but id, author and the display name derived from it, and
        // its author includes a character that takes two UTF-16 units. Row 3 has empty text where
        // row 2 has NULL.
        WriteMessagesDb(path, {
                                  {1, "john", "me", "#john/$me;1", 1000, "hello"},
                                  {2, QString::fromUtf8("jü😀"), QString(), QString(), std::nullopt, QString()},
                                  {3, "me", "", "", 3000, ""},
                              });
    }

    TempDir dir;
    // Depends on dir being declared first, since members are initialised in order of declaration.
    QString path = dir.file("main.db");
};

TEST_F(WrapperTest, ReadsRowsColumnByColumn) {
    Database db;
    db.Open(path);
    Query q = db.OpenQuery("select id, body_xml, author, timestamp from Messages order by id");
    ASSERT_EQ(q.ColumnCount(), 4);

    ASSERT_FALSE(q.AtEnd());
    EXPECT_EQ(q.ColumnInt(0, -1), 1);
    EXPECT_EQ(Text(q.ColumnText(1)), "hello");
    EXPECT_EQ(Text(q.ColumnTextByName("author")), "john");
    EXPECT_EQ(q.ColumnInt(3, -1), 1000);

    q.Advance();
    ASSERT_FALSE(q.AtEnd());
    // NULL comes back as a null pointer, so a caller of ColumnText has to check before reading it.
    EXPECT_EQ(q.ColumnText(1), nullptr);
    EXPECT_TRUE(q.ColumnString(1).isNull());
    EXPECT_EQ(q.ColumnString(2), QString::fromUtf8("jü😀"));
    EXPECT_EQ(q.ColumnInt(3, -7), -7) << "NULL gives the caller's value";

    q.Advance();
    ASSERT_FALSE(q.AtEnd());
    EXPECT_TRUE(q.ColumnString(1).isEmpty());
    EXPECT_FALSE(q.ColumnString(1).isNull()) << "empty text is not NULL";

    q.Advance();
    EXPECT_TRUE(q.AtEnd());
    // Plain SQLite may run a finished statement again on a further step; the wrapper has to stay
    // at the end instead.
    q.Advance();
    EXPECT_TRUE(q.AtEnd()) << "a finished query does not start over";

    Query empty = db.OpenQuery("select id from Messages where id > 100");
    EXPECT_TRUE(empty.AtEnd());
}

// Account folders carry the user's own name, in any script: the path reaches SQLite whole (UTF-16 on Windows), so
// the existing file opens rather than a new empty one under a mangled name.
TEST_F(WrapperTest, OpensADatabaseUnderANonAsciiPath) {
    const QString folder = dir.file(QStringLiteral("K\u00f6nto \u4e2d\u6587 \U0001F600"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString moved = folder + "/main.db";
    // After the move the top folder holds no file, so a database created there under a mangled
    // name would show up in the last check.
    ASSERT_TRUE(QFile::rename(path, moved));
    Database db;
    db.Open(moved);
    EXPECT_EQ(db.OpenQuery("select count(*) from Messages").ColumnInt(0, -1), 3);
    db.ExecuteCommand("delete from Messages where id = 1;");
    EXPECT_EQ(db.OpenQuery("select count(*) from Messages").ColumnInt(0, -1), 2);
    // Closing works here because the Query temporaries above were finalized at the end of their
    // own lines.
    db.Close();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"main.db"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{}) << "nothing written beside it";
}

TEST_F(WrapperTest, FailuresCarryCodeAndText) {
    QFile junk(dir.file("notes.txt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Long enough to hold a full database header, but with the wrong content, so SQLite rejects it
    // as code 26 rather than treating it as a new, empty database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const QString notADatabase = junk.fileName();
    const QString folder = dir.path();
    // Despite the name this is a path. The actions below capture it by reference and run inside
    // this test, while it still exists.
    const QString db = path;

    struct Case {
        const char* what;
        std::function<void()> action;
        int code;
        QString message; // whole message, or its beginning when it ends in ": "
    };
    const Case cases[] = {
        {"query never assigned", [] { Query().AtEnd(); }, 1000, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"},
        {"no connection", [] { Database().OpenQuery("select 1"); }, 1000, "CPPSQLITE_ERROR[1000]: Database not open"},
        {"command without connection", [] { Database().ExecuteCommand("begin transaction;"); }, 1000,
         "CPPSQLITE_ERROR[1000]: Database not open"},
        {"index -1",
         [&] {
             // Valid indexes run from 0 to the column count minus 1: with two columns, -1 here and
             // 2 in the next case are both refused with the wrapper's own code 1000.
             Database c;
             c.Open(db);
             c.OpenQuery("select id, author from Messages").ColumnText(-1);
         },
         1000, "CPPSQLITE_ERROR[1000]: Invalid field index requested"},
        {"index = column count",
         [&] {
             Database c;
             c.Open(db);
             c.OpenQuery("select id, author from Messages").ColumnInt(2, 0);
         },
         1000, "CPPSQLITE_ERROR[1000]: Invalid field index requested"},
        {"name differs in case",
         [&] {
             // Names are compared exactly, although SQL itself would accept the column in either
             // case.
             Database c;
             c.Open(db);
             c.OpenQuery(Statements::kSelectMessages).ColumnTextByName("From_dispname");
         },
         1000, "CPPSQLITE_ERROR[1000]: Invalid field name requested"},
        {"null name",
         [&] {
             Database c;
             c.Open(db);
             c.OpenQuery(Statements::kSelectMessages).ColumnTextByName(QString());
         },
         1000, "CPPSQLITE_ERROR[1000]: Invalid field name requested"},
        {"begin inside a transaction",
         [&] {
             Database c;
             c.Open(db);
             // The first begin must succeed, or the case would pass for the wrong reason. The
             // transaction left open has changed nothing and ends with the connection.
             EXPECT_EQ(c.ExecuteCommand(kBeginTransaction), 0);
             c.ExecuteCommand(kBeginTransaction);
         },
         1, "SQLITE_ERROR[1]: "},
        {"command failing on a constraint keeps the step's code",
         [&] {
             Database c;
             c.Open(db);
             // Id 1 is already taken. The same violation gives code 1 here but 19 through
             // OpenQuery in the next case, so the code from ExecuteCommand does not identify a
             // constraint failure.
             c.ExecuteCommand("insert into Messages (id) values (1)");
         },
         1, "SQLITE_ERROR[1]: "},
        {"query failing on a constraint gives finalize's code",
         [&] {
             Database c;
             c.Open(db);
             c.OpenQuery("insert into Messages (id) values (?1)", {SqlValue::Int(1)});
         },
         19, "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: Messages.id"},
        {"update on a statement with rows",
         [&] {
             Database c;
             c.Open(db);
             Statement s = c.PrepareStatement("select id from Messages");
             // The error carries code 0 because SQLite itself reports no failure: the statement
             // produced a row where an update should simply finish. A caught error with code 0 is
             // still an error.
             s.ExecuteUpdate();
         },
         0, "SQLITE_OK[0]: "},
        {"missing table",
         [&] {
             Database c;
             c.Open(db);
             c.OpenQuery("select * from Missing");
         },
         1, "SQLITE_ERROR[1]: no such table: Missing"},
        {"not a database",
         [&] {
             Database c;
             c.Open(notADatabase);
             c.OpenQuery(Statements::kSelectAccounts);
         },
         26, "UNKNOWN_ERROR[26]: file is not a database"},
        {"open a folder", [&] { Database().Open(folder); }, 14, "SQLITE_CANTOPEN[14]: unable to open database file"},
        {"integer value without parameter",
         [&] {
             // The statement has one parameter. The name fills it, and the integer that follows
             // finds no place.
             Database c;
             c.Open(db);
             c.OpenQuery(Statements::SelectByAuthor(), {SqlValue::Text("john"), SqlValue::Int(1)});
         },
         25, "SQLITE_RANGE[25]: Error binding int param"},
        {"text value without parameter",
         [&] {
             Database c;
             c.Open(db);
             c.OpenQuery(Statements::kSelectAccounts, {SqlValue::Text("john")});
         },
         25, "SQLITE_RANGE[25]: Error binding text param"},
        {"BindInt past the parameters",
         [&] {
             Database c;
             c.Open(db);
             // Parameters count from 1, unlike columns, so 2 is already one past the single
             // parameter.
             c.PrepareStatement(Statements::kDeleteById).BindInt(2, 1);
         },
         25, "SQLITE_RANGE[25]: Error binding int param"},
        {"BindInt after Finalize",
         [&] {
             Database c;
             c.Open(db);
             Statement s = c.PrepareStatement(Statements::kDeleteById);
             // A finalized statement answers like one that was never prepared, with the wrapper's
             // code 1000 rather than an error from SQLite.
             s.Finalize();
             s.BindInt(1, 1);
         },
         1000, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = Thrown(c.action);
        // The fatal form is needed, since the lines below dereference the optional.
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->Code(), c.code);
        if (c.message.endsWith(": "))
            EXPECT_TRUE(e->MessageString().startsWith(c.message)) << e->MessageString().toStdString();
        else
            EXPECT_EQ(e->MessageString(), c.message);
    }
    EXPECT_EQ(IdsIn(path), (std::set<int>{1, 2, 3})) << "no failed statement changed the file";
}

TEST_F(WrapperTest, FailedStepDropsTheStatement) {
    Database db;
    db.Open(path);
    // The second row overflows: the step fails after one good row.
    Query q = db.OpenQuery("with v(x) as (values (1), (-9223372036854775807 - 1)) select abs(x) from v");
    // The row for abs(1) is ready now. The next one asks for abs(-9223372036854775808), which has
    // no positive counterpart in 64 bits.
    ASSERT_FALSE(q.AtEnd());
    const auto e = Thrown([&] { q.Advance(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->MessageString(), "SQLITE_ERROR[1]: integer overflow");
    // After the failed step the query behaves as if never assigned, so a loop must not go on
    // testing AtEnd once Advance has thrown.
    const auto after = Thrown([&] { q.AtEnd(); });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->MessageString(), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    db.Close(); // nothing left unfinalized
}

TEST_F(WrapperTest, DeleteThroughOpenQueryRunsOnFirstStep) {
    Database db;
    db.Open(path);
    Query q = db.OpenQuery("delete from Messages where id = ?1", {SqlValue::Int(1)});
    EXPECT_TRUE(q.AtEnd());
    // The deletion is already committed and visible to another connection while q is still alive.
    EXPECT_EQ(IdsIn(path), (std::set<int>{2, 3}));
}

TEST_F(WrapperTest, AssignmentFinalizesTheOldStatement) {
    Database db;
    db.Open(path);
    Query q;
    q = db.OpenQuery("select id from Messages");
    ASSERT_FALSE(q.AtEnd());

    // A live statement keeps the connection from closing, and the connection stays usable.
    const auto refused = Thrown([&] { db.Close(); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Code(), 5);
    EXPECT_EQ(q.ColumnInt(0, 0), 1);

    // The new statement is prepared while the old one is still alive; the assignment then
    // finalizes the old one.
    q = db.OpenQuery("select author from Messages where id = 3");
    EXPECT_EQ(Text(q.ColumnText(0)), "me");
    // Assigning an empty query is the way to release a statement before its variable goes out of
    // scope.
    q = Query();
    EXPECT_FALSE(Thrown([&] { db.Close(); })) << "both earlier statements were finalized";
}

TEST_F(WrapperTest, CommitOnLockedDatabaseReturnsBusy) {
    Database writer;
    writer.Open(path);
    // Keeps the refused commit below short, as the default time-out would let it wait for a
    // minute.
    writer.ApplyBusyTimeout(50);
    ASSERT_EQ(writer.ExecuteCommand(kBeginTransaction), 0);
    // Changes the row inside the open transaction. Readers are still admitted at this point; the
    // conflict comes with the commit.
    writer.OpenQuery("delete from Messages where id = 1");
    {
        Database reader;
        reader.Open(path);
        Query reading = reader.OpenQuery("select id from Messages");
        // The unfinished select holds a shared lock on the file, and the commit needs the file to
        // itself.
        ASSERT_FALSE(reading.AtEnd());
        // A busy commit is returned as code 5, not thrown, and leaves the transaction open so that
        // it can be tried again.
        EXPECT_EQ(writer.ExecuteCommand(Statements::kCommitTransaction), 5);
    }
    // The reader and its lock ended with the block, so repeating the commit completes the same
    // transaction without running the delete again.
    EXPECT_EQ(writer.ExecuteCommand(Statements::kCommitTransaction), 0);
    EXPECT_EQ(IdsIn(path), (std::set<int>{2, 3}));
}

// A stop request ends a wait for a lock (BUSY) and a running statement (INTERRUPT) at once; before it the
// connection reads as usual.
TEST_F(WrapperTest, StopRequestEndsWaitsAndStatements) {
    // The connections are given the address of this flag, so it is declared before them and
    // outlives them.
    std::atomic<bool> stop{false};
    Database db;
    db.StopWhen(&stop);
    db.Open(path);
    EXPECT_FALSE(db.OpenQuery("select id from Messages").AtEnd());

    stop = true;
    // Left alone this would count to 100,000,000; with the flag set it ends early with the
    // interrupt code.
    const auto interrupted = Thrown([&db] {
        db.OpenQuery("with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000000) "
                     "select count(*) from c");
    });
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(interrupted->Code(), 9); // SQLITE_INTERRUPT

    Database client;
    client.Open(path);
    // An exclusive transaction keeps even readers out, so the select below has to wait for the
    // lock.
    ASSERT_EQ(client.ExecuteCommand("begin exclusive"), 0);
    Database waiting;
    waiting.StopWhen(&stop); // the default time-out is 60 s: only the stop request can end this wait
    waiting.Open(path);
    const auto busy = Thrown([&waiting] { waiting.OpenQuery("select id from Messages"); });
    ASSERT_TRUE(busy);
    // The stop request does not show in the code here: an abandoned wait looks like an ordinary
    // lock failure, 5 rather than 9.
    EXPECT_EQ(busy->Code(), 5);
    client.ExecuteCommand("rollback");
}

TEST_F(WrapperTest, PreparedStatementRunsOncePerItem) {
    Database db;
    db.Open(path);
    ASSERT_EQ(db.ExecuteCommand(Statements::kSecureDelete), 0);
    ASSERT_EQ(db.ExecuteCommand(kBeginTransaction), 0);
    {
        Statement remove = db.PrepareStatement(Statements::kDeleteById);
        std::vector<int> counts;
        for (int id : {1, 99, 3}) {
            remove.BindInt(1, id);
            counts.push_back(remove.ExecuteUpdate());
            // SQLite refuses to bind values to a statement that has been stepped and not reset, so
            // the next id depends on this call.
            remove.Reset();
        }
        // ExecuteUpdate returns the number of changed rows; id 99 does not exist and gives 0
        // without an error.
        EXPECT_EQ(counts, (std::vector<int>{1, 0, 1}));
    }
    ASSERT_EQ(db.ExecuteCommand(Statements::kCommitTransaction), 0);
    EXPECT_EQ(IdsIn(path), (std::set<int>{2}));

    // A failed run leaves the statement reset and ready for the next item.
    Statement insert = db.PrepareStatement("insert into Messages (id) values (?)");
    // Id 2 is the one row left by the deletions above, so inserting it again breaks the primary
    // key.
    insert.BindInt(1, 2);
    const auto e = Thrown([&] { insert.ExecuteUpdate(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Code(), 19);
    // No Reset is called in between: binding works because the failed run has already reset the
    // statement.
    insert.BindInt(1, 50);
    EXPECT_EQ(insert.ExecuteUpdate(), 1);
    EXPECT_EQ(IdsIn(path), (std::set<int>{2, 50}));
}

TEST_F(WrapperTest, ASecondOpenReplacesTheFirstConnection) {
    const QString other = dir.file("other.db");
    // Without rows, so that AtEnd alone tells which of the two files the connection is reading.
    WriteMessagesDb(other, {});
    Database db;
    db.Open(other);
    EXPECT_TRUE(db.OpenQuery(Statements::kSelectMessages).AtEnd());
    // No Close is needed first, and no query from the first file is still alive at this point.
    db.Open(path);
    EXPECT_FALSE(db.OpenQuery(Statements::kSelectMessages).AtEnd());
    db.Close();
    // Closing a closed connection must do nothing, so callers need not check IsOpen beforehand.
    db.Close();
    EXPECT_FALSE(db.IsOpen());
}

} // namespace
