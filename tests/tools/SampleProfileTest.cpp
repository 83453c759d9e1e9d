/*
 * Checks the generator of sample profiles by writing them to a temporary folder and querying the
 * resulting databases. Write fills in the options and returns the account names, DbOf turns such a
 * name into the path of its database, and Digest reduces a database to one hash for comparing
 * whole files. The tests cover the table layout, repeatable output for a seed, the make-up of an
 * ordinary history, and the awkward values of hostile mode. Bounds on counts and averages are
 * loose where the content is random, and exact where the generator promises a number.
 */
#include "tools/SampleProfile.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SqlRows.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString DbOf(const QString& out, const QString& account) {
    return out + "/Skype/" + account + "/main.db";
}

// The number of contacts is fixed at 20 for every test here; bounds such as the one on distinct
// authors have to fit it.
QStringList Write(const QString& out, int accounts, int messages, quint64 seed, bool hostile = false) {
    SampleOptions options;
    options.outDir = out;
    options.accounts = accounts;
    options.messages = messages;
    options.contacts = 20;
    options.seed = seed;
    options.hostile = hostile;
    return WriteSampleProfiles(options);
}

// A digest of every row of the tables the program and the fixtures care about.
QByteArray Digest(const QString& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* table : {"Messages", "Contacts", "Accounts", "Conversations", "Participants"}) {
        // Sorted by id, so the digest depends on the rows and not on the order in which SQLite
        // happens to return them.
        for (const QVariantList& row : SqlRows(db, QString("SELECT * FROM %1 ORDER BY id").arg(table))) {
            for (const QVariant& v : row) {
                // NULL gets a marker of its own; otherwise it would hash like an empty string.
                hash.addData(v.isValid() ? v.toByteArray() : QByteArray("<null>"));
                // Ends each value, so that "ab", "c" and "a", "bc" give different digests.
                hash.addData(QByteArray(1, '\x1f'));
            }
        }
    }
    return hash.result();
}

// A NULL becomes an empty string here, so use this only where the two need not be told apart.
QStringList Strings(const QVariantList& values) {
    QStringList out;
    for (const QVariant& v : values)
        out << v.toString();
    return out;
}

TEST(SampleProfile, WritesTheClientTablesColumnsAndIndexes) {
    TempDir dir;
    const QStringList accounts = Write(dir.path(), 2, 300, 1);
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_NE(accounts[0], accounts[1]);
    EXPECT_EQ(QDir(dir.path() + "/Skype").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    for (const QString& account : accounts) {
        const QString db = DbOf(dir.path(), account);
        ASSERT_TRUE(QFileInfo::exists(db)) << db.toStdString();
        // No file with the .part suffix may be left beside the finished database.
        EXPECT_FALSE(QFileInfo::exists(db + ".part"));
        EXPECT_EQ(SqlValue(db, "SELECT skypename FROM Accounts").toString(), account);

        QStringList columns;
        // In a row of table_info, field 1 is the column's name and field 2 its declared type.
        for (const QVariantList& c : SqlRows(db, "PRAGMA table_info(Messages)"))
            columns << c[1].toString() + " " + c[2].toString();
        EXPECT_EQ(columns, QStringList({"id INTEGER",
                                        "is_permanent INTEGER",
                                        "convo_id INTEGER",
                                        "chatname TEXT",
                                        "author TEXT",
                                        "from_dispname TEXT",
                                        "author_was_live INTEGER",
                                        "guid BLOB",
                                        "dialog_partner TEXT",
                                        "timestamp INTEGER",
                                        "type INTEGER",
                                        "sending_status INTEGER",
                                        "consumption_status INTEGER",
                                        "edited_by TEXT",
                                        "edited_timestamp INTEGER",
                                        "param_key INTEGER",
                                        "param_value INTEGER",
                                        "body_xml TEXT",
                                        "identities TEXT",
                                        "reason TEXT",
                                        "leavereason INTEGER",
                                        "participant_count INTEGER",
                                        "error_code INTEGER",
                                        "chatmsg_type INTEGER",
                                        "chatmsg_status INTEGER",
                                        "body_is_rawxml INTEGER",
                                        "oldoptions INTEGER",
                                        "newoptions INTEGER",
                                        "newrole INTEGER",
                                        "pk_id INTEGER",
                                        "crc INTEGER",
                                        "remote_id INTEGER",
                                        "call_guid TEXT",
                                        "extprop_contact_review_date TEXT",
                                        "extprop_contact_received_stamp INTEGER",
                                        "extprop_contact_reviewed INTEGER"}));

        // Each index is reduced to its columns in key order, joined by commas. The set ignores the
        // indexes' names and the order they are listed in, but a changed column order still fails.
        QSet<QString> indexes;
        for (const QVariantList& index : SqlRows(db, "PRAGMA index_list(Messages)")) {
            const QString name = index[1].toString();
            indexes << Strings(
                           SqlColumn(db, QString("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(name)))
                           .join(",");
        }
        EXPECT_EQ(indexes, QSet<QString>({"call_guid", "chatname,timestamp,consumption_status,sending_status",
                                          "convo_id,timestamp,consumption_status,sending_status", "remote_id",
                                          "timestamp,chatname", "timestamp,convo_id,type"}));

        for (const char* table : {"Contacts", "Conversations", "Participants"})
            EXPECT_GT(SqlValue(db, QString("SELECT count(*) FROM %1").arg(table)).toLongLong(), 0) << table;
        for (const char* column : {"skypename", "fullname", "displayname"})
            EXPECT_EQ(
                SqlValue(db, QString("SELECT count(*) FROM pragma_table_info('Contacts') WHERE name='%1'").arg(column))
                    .toInt(),
                1)
                << column;
    }
}

TEST(SampleProfile, SameSeedSameRowsOtherSeedOtherRows) {
    TempDir a, b, c;
    // The same seed must give the same account names as well as the same rows, since the names
    // lead to the files compared below.
    const QStringList first = Write(a.path(), 2, 500, 42);
    ASSERT_EQ(Write(b.path(), 2, 500, 42), first);
    const QStringList other = Write(c.path(), 2, 500, 43);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Digest(DbOf(a.path(), first[i])), Digest(DbOf(b.path(), first[i])));
        // Accounts are paired by position, because another seed may name them differently.
        EXPECT_NE(Digest(DbOf(a.path(), first[i])), Digest(DbOf(c.path(), other[i])));
    }
    // Writing again over an existing folder replaces the files with the same content.
    Write(a.path(), 2, 500, 42);
    EXPECT_EQ(Digest(DbOf(a.path(), first[0])), Digest(DbOf(b.path(), first[0])));
}

TEST(SampleProfile, HistoryHasTheShapesOfARealOne) {
    TempDir dir;
    const QStringList accounts = Write(dir.path(), 2, 3000, 7);
    const QString db = DbOf(dir.path(), accounts[0]);
    // Counts the messages that meet an SQL condition. The % signs inside a condition are harmless,
    // as arg() replaces only the %1 of the outer text.
    const auto count = [&](const char* where) {
        return SqlValue(db, QString("SELECT count(*) FROM Messages WHERE %1").arg(where)).toLongLong();
    };
    EXPECT_EQ(count("1"), 3000);
    // The bounds let the owner have written more than 1200 and fewer than 1800 of the 3000
    // messages.
    const double byOwner = count("author = (SELECT skypename FROM Accounts)") / 3000.0;
    EXPECT_GT(byOwner, 0.4);
    EXPECT_LT(byOwner, 0.6);
    EXPECT_GE(SqlValue(db, "SELECT count(DISTINCT author) FROM Messages").toInt(), 15);
    // The same message types must occur with a NULL body and, in the next check, with an empty
    // one, so that readers meet both forms.
    EXPECT_GT(count("type IN (30, 39, 10, 13, 50) AND body_xml IS NULL"), 0);
    EXPECT_GT(count("type IN (30, 39, 10, 13, 50) AND body_xml = ''"), 0);
    EXPECT_GT(count("dialog_partner = ''"), 0);
    // The display name may be missing or merely repeat the author; both kinds of row are wanted.
    EXPECT_GT(count("from_dispname IS NULL"), 0);
    EXPECT_GT(count("from_dispname = author"), 0);
    EXPECT_GT(count("chatname LIKE '#%/$%;%' AND participant_count > 2"), 0); // group chats
    EXPECT_GT(count("body_xml LIKE '%<ss type=\"%'"), 0);
    EXPECT_GT(count("body_xml LIKE '%&apos;%'"), 0);
    EXPECT_GT(count("body_xml LIKE '%<a href=%'"), 0);
    EXPECT_GT(count("body_xml LIKE '%<quote %'"), 0);

    // Every script the program must display, emoji outside the BMP included.
    QString all;
    // Joined into one string, which serves both the search for scripts and the average length
    // below.
    for (const QVariant& body : SqlColumn(db, "SELECT body_xml FROM Messages WHERE body_xml <> ''"))
        all += body.toString();
    for (const char* sample : {"ü", "ß", "ε", "ж", "ı", "İ", "の", "你", "😀"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(sample))) << sample;
    // Average length of a body that is not empty. The division is between integers, so the two
    // bounds admit 36 to 74. QString counts UTF-16 units, which makes an emoji such as 😀 count as
    // two.
    EXPECT_GT(all.size() / count("body_xml <> ''"), 35);
    EXPECT_LT(all.size() / count("body_xml <> ''"), 75);

    // Timestamps cover years and are stored roughly in insertion order.
    const qint64 span = SqlValue(db, "SELECT max(timestamp) - min(timestamp) FROM Messages").toLongLong();
    // Three years of 365 days are 94608000 seconds.
    EXPECT_GT(span, 3LL * 365 * 86400);
    // Counts messages more than three days (259200 seconds) older than the one with the id just
    // before. Up to four are allowed. The first row has no predecessor, so its comparison yields
    // NULL and it is not counted.
    EXPECT_LT(count("timestamp < (SELECT timestamp FROM Messages m WHERE m.id = Messages.id - 1) - 3 * 86400"), 5);

    // Both accounts know a few people, under different display names.
    const QString other = DbOf(dir.path(), accounts[1]);
    QHash<QString, QString> names;
    for (const QVariantList& row : SqlRows(db, "SELECT skypename, displayname FROM Contacts"))
        names.insert(row[0].toString(), row[1].toString());
    int shared = 0;
    for (const QVariantList& row : SqlRows(other, "SELECT skypename, displayname FROM Contacts")) {
        // A person counts only when both accounts list the name and show it differently; a shared
        // contact with equal display names adds nothing.
        if (names.contains(row[0].toString()) && names.value(row[0].toString()) != row[1].toString())
            ++shared;
    }
    EXPECT_GE(shared, 2);
}

TEST(SampleProfile, HostileModeAddsAwkwardNamesAndValues) {
    TempDir dir;
    const QStringList accounts = Write(dir.path(), 1, 200, 3, true);
    const QString db = DbOf(dir.path(), accounts[0]);
    const QStringList contacts = Strings(SqlColumn(db, "SELECT skypename FROM Contacts"));
    const QStringList authors = Strings(SqlColumn(db, "SELECT DISTINCT author FROM Messages"));
    const QStringList hostile = SampleHostileNames();
    EXPECT_TRUE(hostile.contains("o'brien"));
    EXPECT_TRUE(hostile.contains("johnny"));
    // Each name has to turn up both as a contact and as an author, since code that reads only one
    // of the tables would miss the other.
    for (const QString& name : hostile) {
        EXPECT_TRUE(contacts.contains(name)) << name.toStdString();
        EXPECT_TRUE(authors.contains(name)) << name.toStdString();
    }
    // Looks for an author who differs from the account's own name in letter case alone, as "Alice"
    // does from "alice".
    const bool ownerVariant = std::any_of(authors.begin(), authors.end(), [&](const QString& a) {
        return a != accounts[0] && a.compare(accounts[0], Qt::CaseInsensitive) == 0;
    });
    EXPECT_TRUE(ownerVariant);
    // The doubled quote is SQL's way of writing one quote inside a string, so this finds chat
    // names that begin with #o'brien/$.
    EXPECT_TRUE(SqlValue(db, "SELECT count(*) FROM Messages WHERE chatname LIKE '#o''brien/$%'").toInt() > 0);

    const auto count = [&](const char* where) {
        return SqlValue(db, QString("SELECT count(*) FROM Messages WHERE %1").arg(where)).toLongLong();
    };
    // The three timestamp counts concern three different rows: a NULL meets neither comparison,
    // and no value is both negative and above 2147483647, the largest signed 32-bit number.
    EXPECT_EQ(count("timestamp IS NULL"), 1);
    EXPECT_EQ(count("timestamp < 0"), 1);
    EXPECT_EQ(count("timestamp > 2147483647"), 1);
    EXPECT_EQ(count("author IS NULL"), 1);
    EXPECT_EQ(count("author = ''"), 1);
    EXPECT_EQ(count("chatname IS NULL"), 1);
    // One id does not fit into a signed 32-bit integer, so reading ids as int would change it.
    EXPECT_EQ(count("id > 2147483647"), 1);
    // Wants one body that has a double quote with a comma somewhere after it and also a CR LF
    // pair. || binds tighter than LIKE, so the three pieces form a single pattern.
    EXPECT_GE(count("body_xml LIKE '%\"%,%' AND body_xml LIKE '%' || char(13, 10) || '%'"), 1);
    const QVariantList longest = SqlColumn(db, "SELECT body_xml FROM Messages ORDER BY length(body_xml) DESC LIMIT 1");
    EXPECT_EQ(longest.value(0).toString().size(), 20000);
    // The awkward rows come on top of the 200 requested, with ids above 200. So exactly 200 rows
    // must remain at or below that id.
    EXPECT_EQ(count("1"), 200 + SqlValue(db, "SELECT count(*) FROM Messages WHERE id > 200").toLongLong());
}

} // namespace
