// Deleting a contact's history: which rows go, which stay, and what the page shows afterwards.
#include "tests/account_history/PageTestSupport.h"

#include "account_history/HistoryDeletion.h"
#include "controls/ProgressWindow.h"
#include "store/DatabaseClasses.h"
#include "store/FailureWords.h"
#include "tests/store/BerlinTime.h"
#include "tests/support/BusyHolders.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const auto* const kZone = ::testing::AddGlobalTestEnvironment(new BerlinTime);

const QString kOwner = QStringLiteral("me");

QString Body(const QString& name, const QString& what) {
    return name + "|" + what + "|secret";
}

// The messages of one contact: written by it, with it as dialog partner, in a chat it started (deleted), and in
// a chat the owner started (kept: only its first name counts).
void AddContactHistory(FixtureDb& db, const QString& name, qint64 timestamp = 1000) {
    db.AddMessage(Message(name, Body(name, "author"), timestamp, name + " Display"));
    db.AddMessage(Message(kOwner, Body(name, "partner"), timestamp, "Me", name));
    db.AddMessage(Message(kOwner, Body(name, "chat"), timestamp, "Me", "", OneToOneChatName(name, kOwner)));
    db.AddMessage(Message(kOwner, Body(name, "ownerchat"), timestamp, "Me", "", OneToOneChatName(kOwner, name)));
}

QSet<QString> Bodies(const QString& dbPath) {
    const QStringList bodies = MessageBodies(dbPath);
    return QSet<QString>(bodies.begin(), bodies.end());
}

QString IntegrityCheck(const QString& dbPath) {
    Database db;
    db.Open(dbPath);
    Query q = db.OpenQuery("PRAGMA integrity_check");
    return q.ColumnString(0);
}

// The file is sound, every row that should stay is there, and the deleted text is gone from the file's bytes.
void ExpectDeleted(const QString& dbPath, const QSet<QString>& before, const QSet<QString>& deleted) {
    EXPECT_EQ(IntegrityCheck(dbPath), "ok");
    EXPECT_EQ(Bodies(dbPath), before - deleted);
    const QByteArray bytes = FileBytes(dbPath);
    for (const QString& body : deleted)
        EXPECT_FALSE(bytes.contains(body.toUtf8())) << body.toStdString();
}

int ContactIndex(AccountHistoryPage& page, const QString& name) {
    const QStringList entries = ContactEntries(page);
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].startsWith(name + " ("))
            return i;
    }
    return -1;
}

struct DeletionFixture : PageFixture {
    QString dbPath;
    QSet<QString> before;

    explicit DeletionFixture(const QStringList& names, const std::function<void(FixtureDb&)>& extra = {}) {
        dbPath = MakeProfileDb(appData.path(), kOwner);
        {
            FixtureDb db(dbPath);
            db.AddAccount(kOwner);
            for (const QString& name : names)
                AddContactHistory(db, name);
            if (extra)
                extra(db);
        }
        before = Bodies(dbPath);
        Open();
    }

    void SelectContact(const QString& name) {
        const int index = ContactIndex(*page, name);
        ASSERT_GE(index, 0) << name.toStdString();
        PageForm(*page).contactList->setCurrentIndex(index);
    }

    void ChooseBetween(const QDate& start, const QDate& end) {
        PageForm(*page).betweenRadio->click();
        PageForm(*page).rangeStartEdit->setDate(start);
        PageForm(*page).rangeEndEdit->setDate(end);
    }
};

const QStringList kNames = {"john",        "johnny",      "o'neil",   "quo\"te",
                            "under_score", "underXscore", "per%cent", "perXXcent"};

class WholeHistory : public ::testing::TestWithParam<const char*> {};

TEST_P(WholeHistory, DeletesExactlyThatContactsRows) {
    const QString name = QString::fromUtf8(GetParam());
    DeletionFixture f(kNames);
    f.SelectContact(name);
    const QString shown = PageForm(*f.page).contactList->currentText();
    f.prompts.answers = {PromptAnswer::Ok};

    PageForm(*f.page).deleteHistoryButton->click();
    WaitIdle(*f.page);

    ASSERT_EQ(f.prompts.asked.size(), 1u);
    // The count comes from the deletion's own conditions: the three rows that then go.
    EXPECT_EQ(f.prompts.asked[0].text, "Are you sure you want to delete the history with this contact ?\n3 message(s) "
                                       "with " +
                                           shown + " will be deleted.");
    EXPECT_EQ(f.prompts.asked[0].caption, "Confirm deletion");
    EXPECT_EQ(f.prompts.asked[0].buttons, PromptButtons::OkCancel);
    EXPECT_EQ(f.prompts.asked[0].icon, PromptIcon::Warning);
    ExpectDeleted(f.dbPath, f.before, {Body(name, "author"), Body(name, "partner"), Body(name, "chat")});
    EXPECT_EQ(ContactIndex(*f.page, name), -1);
    EXPECT_EQ(ContactEntries(*f.page).size(), kNames.size() - 1);
    EXPECT_EQ(PageForm(*f.page).contactList->currentIndex(), -1);
    EXPECT_EQ(f.page->HistoryGeneration(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Names, WholeHistory,
                         ::testing::Values("john", "o'neil", "quo\"te", "under_score", "per%cent"));

// A group chat is named after whoever started it, as a one-to-one chat is. The contact's own messages there go
// (by author), everyone else's stay; a chat the file does not mark as a group still goes whole by its name.
TEST(HistoryDeletion, GroupChatTheContactStartedKeepsOtherPeoplesMessages) {
    struct Case {
        const char* label;
        const char* schemaChange; // run on the file before the page opens it
        QStringList deleted;      // besides the contact's three rows
        QString groupsLine;       // the question's line on group chats, or nothing
    };
    const QString groupsLine =
        "\n1 of them are the contact's own messages in group chats; the other people's messages there are kept.";
    const Case cases[] = {
        {"groups_known", "", {"bob|group-own", "bob|no-row", "bob|one-to-one"}, groupsLine},
        // Without the chats' types nothing is kept on a guess: every chat named after the contact goes.
        {"no_types",
         "drop table Conversations",
         {"bob|group-own", "bob|group-mine", "bob|group-carol", "bob|no-row", "bob|one-to-one"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DeletionFixture f({"bob", "carol"}, [&c](FixtureDb& db) {
            const QString group = "#bob/$abc123";
            db.AddMessage(Message("bob", "bob|group-own", 1000, "Bob", "", group));
            db.AddMessage(Message(kOwner, "bob|group-mine", 1000, "Me", "", group));
            db.AddMessage(Message("zed", "bob|group-carol", 1000, "Zed", "", group));
            db.AddMessage(Message(kOwner, "bob|no-row", 1000, "Me", "", "#bob/$other;1"));
            db.AddMessage(Message(kOwner, "bob|one-to-one", 1000, "Me", "", "#bob/$me;5"));
            db.Exec("insert into Conversations (id, identity, type) values (7, '#bob/$abc123', 2), (9, 'bob', 1)");
            db.Exec("update Messages set convo_id = 7 where chatname = '#bob/$abc123'");
            db.Exec("update Messages set convo_id = 8 where chatname = '#bob/$other;1'");
            db.Exec("update Messages set convo_id = 9 where chatname = '#bob/$me;5'");
            if (*c.schemaChange)
                db.Exec(c.schemaChange);
        });
        f.SelectContact("bob");
        const QString shown = PageForm(*f.page).contactList->currentText();
        f.prompts.answers = {PromptAnswer::Ok};

        f.page->DeleteChosenHistory();
        WaitIdle(*f.page);

        QSet<QString> deleted{Body("bob", "author"), Body("bob", "partner"), Body("bob", "chat")};
        for (const QString& body : c.deleted)
            deleted << body;
        ASSERT_EQ(f.prompts.asked.size(), 1u);
        EXPECT_TRUE(f.prompts.asked[0].text.endsWith(
            QStringLiteral("\n%1 message(s) with %2 will be deleted.").arg(deleted.size()).arg(shown) + c.groupsLine))
            << f.prompts.asked[0].text.toStdString();
        ExpectDeleted(f.dbPath, f.before, deleted);
    }
}

struct RangeCase {
    const char* label;
    QDate start;
    QDate end;
};

class RangeDeletion : public ::testing::TestWithParam<RangeCase> {};

// "Between" deletes whole local days, whatever time of day the fields carry: a message at 00:00:00 of the earlier
// date and one at 23:59:59 of the later date go, the seconds just outside stay, and so does the other contact.
TEST_P(RangeDeletion, DeletesWholeDays) {
    const RangeCase& c = GetParam();
    DeletionFixture f({"john", "johnny"});
    const qint64 firstSecond = QDateTime(std::min(c.start, c.end), QTime(0, 0)).toSecsSinceEpoch();
    const qint64 nextDay = QDateTime(std::max(c.start, c.end).addDays(1), QTime(0, 0)).toSecsSinceEpoch();

    QSet<QString> expectedDeleted;
    {
        FixtureDb db(f.dbPath);
        for (const qint64 t : {firstSecond - 1, firstSecond, nextDay - 1, nextDay}) {
            db.AddMessage(Message("john", Body("john", QString::number(t)), t));
            db.AddMessage(Message("johnny", Body("johnny", QString::number(t)), t));
            if (t >= firstSecond && t < nextDay)
                expectedDeleted << Body("john", QString::number(t));
        }
    }
    ASSERT_EQ(expectedDeleted.size(), 2);
    f.before = Bodies(f.dbPath);
    f.SelectContact("john");
    const int selected = PageForm(*f.page).contactList->currentIndex();
    f.ChooseBetween(c.start, c.end);
    f.prompts.answers = {PromptAnswer::Ok};

    f.page->DeleteChosenHistory();
    WaitIdle(*f.page);

    ASSERT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_TRUE(f.prompts.asked[0].text.endsWith(QStringLiteral("\n2 message(s) with %1 from %2 to %3 will be deleted.")
                                                     .arg(PageForm(*f.page).contactList->currentText(),
                                                          PageForm(*f.page).rangeStartEdit->text(),
                                                          PageForm(*f.page).rangeEndEdit->text())))
        << f.prompts.asked[0].text.toStdString();
    ExpectDeleted(f.dbPath, f.before, expectedDeleted);
    // The contact stays listed and selected.
    EXPECT_EQ(PageForm(*f.page).contactList->currentIndex(), selected);
    EXPECT_EQ(ContactIndex(*f.page, "john"), selected);
    EXPECT_EQ(f.page->HistoryGeneration(), 1u);
}

// In Berlin time: 31 March 2024 has 23 hours, 27 October 2024 has 25.
INSTANTIATE_TEST_SUITE_P(Ranges, RangeDeletion,
                         ::testing::Values(RangeCase{"a_month", QDate(2020, 3, 1), QDate(2020, 3, 31)},
                                           RangeCase{"dates_exchanged", QDate(2020, 3, 31), QDate(2020, 3, 1)},
                                           RangeCase{"same_day", QDate(2021, 7, 4), QDate(2021, 7, 4)},
                                           RangeCase{"spring_forward_day", QDate(2024, 3, 31), QDate(2024, 3, 31)},
                                           RangeCase{"fall_back_day", QDate(2024, 10, 27), QDate(2024, 10, 27)}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(HistoryDeletion, CancelChangesNothing) {
    DeletionFixture f(kNames);
    f.SelectContact("john");
    f.prompts.answers = {PromptAnswer::Cancel};

    f.page->DeleteChosenHistory();
    WaitIdle(*f.page);

    EXPECT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(Bodies(f.dbPath), f.before);
    EXPECT_GE(ContactIndex(*f.page, "john"), 0);
    EXPECT_EQ(f.page->HistoryGeneration(), 0u);
}

struct FailureCase {
    const char* label;
    const char* trigger;
    const char* reason;
};

class FailedDeletion : public ::testing::TestWithParam<FailureCase> {};

// A trigger refuses the deletions, as a database the user may not change would; or only the last of the three
// statements meets it (only that one deletes rows the contact wrote), after the first two have deleted theirs.
// Either way every row stays, the user is told, and the contact stays listed.
TEST_P(FailedDeletion, KeepsEveryRowAndTheContact) {
    const FailureCase& c = GetParam();
    DeletionFixture f(kNames, [&](FixtureDb& db) { db.Exec(QString::fromUtf8(c.trigger)); });
    f.SelectContact("john");
    f.prompts.answers = {PromptAnswer::Ok};

    f.page->DeleteChosenHistory();
    WaitIdle(*f.page);

    ASSERT_EQ(f.prompts.asked.size(), 2u);
    EXPECT_EQ(f.prompts.asked[1].caption, "Talvoro");
    EXPECT_EQ(f.prompts.asked[1].icon, PromptIcon::Warning);
    EXPECT_TRUE(f.prompts.asked[1].text.startsWith("Nothing was deleted.\n")) << f.prompts.asked[1].text.toStdString();
    EXPECT_TRUE(f.prompts.asked[1].text.contains(c.reason)) << f.prompts.asked[1].text.toStdString();
    EXPECT_EQ(IntegrityCheck(f.dbPath), "ok");
    EXPECT_EQ(Bodies(f.dbPath), f.before);
    EXPECT_GE(ContactIndex(*f.page, "john"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, FailedDeletion,
    ::testing::Values(FailureCase{"every_statement",
                                  "CREATE TRIGGER refuse BEFORE DELETE ON Messages BEGIN "
                                  "SELECT RAISE(ABORT, 'read-only copy'); END;",
                                  "read-only copy"},
                      FailureCase{"last_statement",
                                  "CREATE TRIGGER refuse BEFORE DELETE ON Messages WHEN old.author = 'john' BEGIN "
                                  "SELECT RAISE(ABORT, 'author rows refused'); END;",
                                  "author rows refused"}),
    [](const auto& info) { return std::string(info.param.label); });

// Another connection holds the file: a writer makes the transaction's start wait, a reader its commit. Either way
// the deletion fails after one busy time-out, not one per statement, and every row stays.
TEST(HistoryDeletion, BusyDatabaseFailsAfterOneWait) {
    // Long enough that a thread held up by a busy machine cannot pass for a second wait.
    constexpr int kWaitMs = 3000;
    for (const BusyHolder& c : BusyHolders()) {
        SCOPED_TRACE(c.what);
        DeletionFixture f(kNames);
        HistoryDeletion outcome;
        qint64 elapsedMs = 0;
        {
            Database other;
            other.Open(f.dbPath);
            Query holding = c.hold(other);
            QElapsedTimer clock;
            clock.start();
            outcome = DeleteContactHistory(f.dbPath, "john", std::nullopt, -1, kWaitMs);
            elapsedMs = clock.elapsed();
        }
        EXPECT_EQ(outcome.result, HistoryDeletion::Result::Failed);
        EXPECT_EQ(outcome.reason, FailureWords::Reason(SQLITE_BUSY, QString()));
        EXPECT_GE(elapsedMs, kWaitMs * 9 / 10);
        EXPECT_LT(elapsedMs, 2 * kWaitMs);
        EXPECT_EQ(IntegrityCheck(f.dbPath), "ok");
        EXPECT_EQ(Bodies(f.dbPath), f.before);

        // Once the other connection is gone the same deletion goes through.
        outcome = DeleteContactHistory(f.dbPath, "john", std::nullopt, -1, kWaitMs);
        EXPECT_EQ(outcome.result, HistoryDeletion::Result::Deleted);
        EXPECT_EQ(outcome.deleted, 3);
        ExpectDeleted(f.dbPath, f.before, {Body("john", "author"), Body("john", "partner"), Body("john", "chat")});
    }
}

// Another program holds the file during the deletion: the progress window says so, Cancel ends the wait (far
// shorter than the busy time-out), nothing is deleted, and the contact stays listed.
TEST(HistoryDeletion, HeldFileIsWaitedForVisiblyAndCancelEndsTheWait) {
    for (const BusyHolder& c : BusyHolders()) {
        SCOPED_TRACE(c.what);
        DeletionFixture f(kNames);
        AccountHistoryPageAccess::SetBusyTimeout(*f.page, 600000);
        Database other;
        other.Open(f.dbPath);
        Query holding = c.hold(other);
        f.SelectContact("john");
        f.prompts.answers = {PromptAnswer::Ok};
        f.page->DeleteChosenHistory();
        ASSERT_TRUE(QTest::qWaitFor([&] { return AccountHistoryPageAccess::Progress(*f.page)->isVisible(); }, 60000));
        EXPECT_EQ(AccountHistoryPageAccess::Progress(*f.page)->Line()->text(),
                  "Waiting for another program to release the file…");
        AccountHistoryPageAccess::Progress(*f.page)->CancelButton()->click();
        ASSERT_TRUE(WaitIdle(*f.page, 60000));
        EXPECT_EQ(f.prompts.asked.back().text, "Nothing was deleted.");
        EXPECT_EQ(f.prompts.asked.back().icon, PromptIcon::Information);
        EXPECT_GE(ContactIndex(*f.page, "john"), 0);
        holding = Query();
        other.Close();
        EXPECT_EQ(Bodies(f.dbPath), f.before);
    }
}

TEST(HistoryDeletion, DateThatCannotBeConvertedDeletesNothing) {
    DeletionFixture f(kNames);
    f.SelectContact("john");
    f.ChooseBetween(QDate(1950, 1, 1), QDate(2020, 1, 1));
    f.prompts.answers = {PromptAnswer::Ok};

    f.page->DeleteChosenHistory();
    WaitIdle(*f.page);

    ASSERT_EQ(f.prompts.asked.size(), 2u);
    EXPECT_EQ(f.prompts.asked[1].caption, "Talvoro");
    EXPECT_EQ(Bodies(f.dbPath), f.before);
    EXPECT_EQ(f.page->HistoryGeneration(), 0u);
}

TEST(HistoryDeletion, NothingSelectedDoesNothing) {
    DeletionFixture f(kNames);
    f.page->DeleteChosenHistory();
    WaitIdle(*f.page);
    EXPECT_TRUE(f.prompts.asked.empty());
    EXPECT_EQ(Bodies(f.dbPath), f.before);
}

} // namespace
