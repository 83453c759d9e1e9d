/*
 * Runs the program's SQL texts against small real databases and checks which rows they hit, rather
 * than checking the text alone. For deletions, a fresh file is filled from kHistory, DeleteHistory
 * runs the three delete statements through the wrapper, and IdsIn then reads the survivors over a
 * separate SQLite connection. Loading is checked through LoadedIds, above all for bounds that
 * exclude their own value. A last test looks into the raw bytes of the file for deleted text.
 */
#include "store/Statements.h"
#include "store/DatabaseClasses.h"
#include "store/Dates.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Messages around the names that a careless match would confuse.
const std::vector<FixtureMessage> kHistory = {
    {1, "john", "me", "#john/$me;1", 1000},
    {2, "me", "john", "#me/$john;1", 1500},
    {3, "me", "", "#john/$me;2", 2000},
    {4, "johnny", "me", "#johnny/$me;1", 1500},
    {5, "me", "johnny", "#me/$johnny;1", 1500},
    {6, "me", "", "#JOHN/$me;3", 1500},
    {7, "me", "", "#a_b/$me;1", 1500},
    {8, "me", "", "#axb/$me;1", 1500},
    {9, "me", "", "#a%b/$me;1", 1500},
    {10, "me", "", "#aXYZb/$me;1", 1500},
    {11, "o'brien\"x", "me", "#o'brien\"x/$me;1", 1500},
    {12, "author", "dialog_partner", "#me/$author;1", 1500},
    {13, "me", "", "#a\\b/$me;1", 1500},
    {14, "me", "", "#a\\\\b/$me;1", 1500},
    {15, "me", "", "x#john/$me;1", 1500},
    {16, "me", "", "#john;1", 1500},
};

// The starting point for expected survivors: the cases list what is deleted, so a row added to
// kHistory must survive in them unless a case names it.
std::set<int> AllIds() {
    std::set<int> ids;
    for (const FixtureMessage& m : kHistory)
        ids.insert(m.id);
    return ids;
}

// Statements 5, 6 and 7 in their order, as the history deletion runs them.
void DeleteHistory(const QString& path, const QString& name, const std::optional<DateRange>& range) {
    Database db;
    db.Open(path);
    // Has to come before the deletions, since SQLite overwrites deleted content with zeros only
    // while this setting is on for the connection.
    ASSERT_EQ(db.ExecuteCommand(Statements::kSecureDelete), 0);
    // Values bind by position: the name first, then low and high. Without a range the statements
    // are built without the two bounds, and a value that has no parameter would be refused.
    std::vector<SqlValue> values{SqlValue::Text(name)};
    if (range) {
        values.push_back(SqlValue::Int(range->low));
        values.push_back(SqlValue::Int(range->high));
    }
    for (const QString& sql :
         {Statements::DeleteByPartner(bool(range)), Statements::DeleteByChatname(bool(range), false),
          Statements::DeleteByAuthor(bool(range))}) {
        // OpenQuery already takes the first step, which carries out the whole delete; AtEnd
        // confirms that no row came back. The temporary Query is gone before the next statement
        // starts.
        EXPECT_TRUE(db.OpenQuery(sql, values).AtEnd());
    }
}

TEST(Statements, HistoryDeletionMatchesOnlyTheContact) {
    struct Case {
        QString name;
        std::optional<DateRange> range;
        std::set<int> deleted;
    };
    // Wildcards and backslashes in a name must count literally: "a_b" takes message 7 but not 8
    // ("#axb/..."), "a%b" takes 9 but not 10. "JOHN" leaves message 2, whose partner "john"
    // differs in case and whose chat name starts with "#me". With bounds 1000 and 2000, messages 1
    // and 3 sit exactly on the bounds and stay.
    const Case cases[] = {
        {"john", std::nullopt, {1, 2, 3, 6}},
        {"johnny", std::nullopt, {4, 5}},
        {"JOHN", std::nullopt, {1, 3, 6}}, // only the chat name ignores ASCII case
        {"john", DateRange{1000, 2000}, {2, 6}},
        {"john", DateRange{999, 2001}, {1, 2, 3, 6}},
        {"a_b", std::nullopt, {7}},
        {"a%b", std::nullopt, {9}},
        {"a\\b", std::nullopt, {13}},
        {"o'brien\"x", std::nullopt, {11}},
        {"author", std::nullopt, {12}},
        {"dialog_partner", std::nullopt, {12}},
        {"%", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TempDir dir;
        const QString path = dir.file("main.db");
        WriteMessagesDb(path, kHistory);
        DeleteHistory(path, c.name, c.range);
        std::set<int> expected = AllIds();
        for (int id : c.deleted)
            expected.erase(id);
        EXPECT_EQ(IdsIn(path), expected);
    }
}

// "author" is also a column name: pasted into the SQL as an identifier it would compare the column
// with itself and match nearly all rows. The other name carries both kinds of quote.
TEST(Statements, SelectByAuthorComparesTheBoundName) {
    TempDir dir;
    const QString path = dir.file("main.db");
    WriteMessagesDb(path, kHistory);
    Database db;
    db.Open(path);
    for (const QString& name : {QStringLiteral("author"), QStringLiteral("o'brien\"x")}) {
        Query q = db.OpenQuery(Statements::SelectByAuthor(), {SqlValue::Text(name)});
        ASSERT_FALSE(q.AtEnd());
        EXPECT_EQ(QString::fromUtf16(q.ColumnTextByName("from_dispname")), name.toUpper());
        // A second row would mean that the condition matched more than the bound name.
        q.Advance();
        EXPECT_TRUE(q.AtEnd());
    }
}

// Takes the query by value, so its statement ends with the call and does not hold the connection's
// tables.
std::set<int> LoadedIds(Query q) {
    std::set<int> ids;
    for (; !q.AtEnd(); q.Advance())
        ids.insert(q.ColumnInt(0, 0));
    return ids;
}

TEST(Statements, MessageLoadBoundsAreStrict) {
    // A negative bound is real input: RangeBounds gives -1 as its low value when the first second
    // of 1970 has to be included.
    EXPECT_EQ(Statements::SelectMessagesBetween(-5, 2000),
              "select id,body_xml,author,from_dispname,dialog_partner,timestamp,chatname from Messages "
              "where timestamp > -5 and timestamp < 2000");
    TempDir dir;
    const QString path = dir.file("main.db");
    WriteMessagesDb(path, {{1, "a", "", "", 1000},
                           {2, "a", "", "", 1001},
                           {3, "a", "", "", 1999},
                           {4, "a", "", "", 2000},
                           {5, "a", "", "", std::nullopt},
                           {6, "a", "", "", 2147483646}});
    Database db;
    db.Open(path);
    // The stamps 1000 and 2000 are the bounds themselves and drop out, leaving 1001 and 1999; the
    // NULL stamp fails both comparisons.
    EXPECT_EQ(LoadedIds(db.OpenQuery(Statements::SelectMessagesBetween(1000, 2000))), (std::set<int>{2, 3}));
    EXPECT_EQ(LoadedIds(db.OpenQuery(Statements::kSelectMessages)), (std::set<int>{1, 2, 3, 4, 5, 6}));

    // A range ending in 2040 still covers the latest representable stamps.
    const auto range =
        RangeBounds(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2040, 1, 1), QTime(0, 0)));
    // The high bound is capped at 2147483647 and excluded, so message 6 with 2147483646 is the
    // latest stamp that can still match.
    ASSERT_TRUE(range);
    EXPECT_EQ(LoadedIds(db.OpenQuery(Statements::SelectMessagesBetween(range->low, range->high))), (std::set<int>{6}));

    Query q = db.OpenQuery(Statements::kSelectMessages + " where id = 5");
    EXPECT_EQ(q.ColumnInt(5, 0), 0) << "a NULL timestamp reads as 0";
    // Empties the table as soon as OpenQuery steps it, so the load below meets a table without
    // rows.
    q = db.OpenQuery("delete from Messages");
    EXPECT_TRUE(db.OpenQuery(Statements::kSelectMessages).AtEnd());
}

TEST(Statements, SecureDeleteLeavesNoTraceOfTheBody) {
    TempDir dir;
    const QString path = dir.file("main.db");
    const QString secret = QStringLiteral("confidential-body-4711");
    WriteMessagesDb(path, {{1, "john", "me", "#john/$me;1", 1000, secret}, {2, "me", "john", "", 1001, "kept"}});
    // Proves that the search can find the body at all; otherwise its absence after the deletion
    // would say nothing.
    ASSERT_TRUE(FileContains(path, secret));
    DeleteHistory(path, "john", std::nullopt);
    EXPECT_FALSE(FileContains(path, secret));
    EXPECT_EQ(IdsIn(path), std::set<int>{});
}

} // namespace
