// What the user is told after a contact-history deletion that did not simply go through: the history changed
// since the question, the work failed, the file lacks a column, or Cancel came after the commit.
#include "tests/account_history/PageTestSupport.h"

#include "account_history/HistoryDeletion.h"
#include "controls/ProgressWindow.h"
#include "store/DatabaseClasses.h"
#include "tests/support/JobLatch.h"
#include "tests/support/JournalFaults.h"

#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kOwner = QStringLiteral("me");

QSet<QString> Bodies(const QString& dbPath) {
    const QStringList bodies = MessageBodies(dbPath);
    return QSet<QString>(bodies.begin(), bodies.end());
}

struct OutcomeFixture : PageFixture {
    QString dbPath;
    QSet<QString> before;

    explicit OutcomeFixture(const std::function<void(FixtureDb&)>& extra = {}) {
        dbPath = MakeProfileDb(appData.path(), kOwner);
        {
            FixtureDb db(dbPath);
            db.AddAccount(kOwner);
            db.AddMessage(Message("john", "john wrote", 1000, "John"));
            db.AddMessage(Message(kOwner, "to john", 1001, "Me", "john"));
            db.AddMessage(Message("ann", "ann wrote", 1002, "Ann"));
            if (extra)
                extra(db);
        }
        before = Bodies(dbPath);
        Open();
        const QStringList contacts = ContactEntries(*page);
        for (int i = 0; i < contacts.size(); ++i) {
            if (contacts[i].startsWith("john ("))
                PageForm(*page).contactList->setCurrentIndex(i);
        }
        EXPECT_GE(page->SelectedContact(), 0);
    }
    // The last thing the user was told.
    const ScriptedPrompts::Asked& Told() const { return prompts.asked.back(); }
};

// A message written between the question and the deletion would go without the user having been told: the
// deletion leaves everything, the new message included.
TEST(HistoryDeletionOutcome, HistoryThatGrewSinceTheQuestionIsLeftWhole) {
    OutcomeFixture f;
    f.prompts.answers = {PromptAnswer::Ok};
    f.prompts.whileOpen = [&] {
        if (f.prompts.asked.size() == 1)
            FixtureDb(f.dbPath).AddMessage(Message("john", "written meanwhile", 1003, "John"));
    };

    f.page->DeleteChosenHistory();
    ASSERT_TRUE(WaitIdle(*f.page, 60000));

    ASSERT_EQ(f.prompts.asked.size(), 2u);
    EXPECT_TRUE(f.prompts.asked[0].text.contains("\n2 message(s) with")) << f.prompts.asked[0].text.toStdString();
    EXPECT_EQ(f.Told().text, "The history changed since the question: nothing was deleted. Try again.");
    EXPECT_EQ(f.Told().icon, PromptIcon::Warning);
    EXPECT_EQ(Bodies(f.dbPath), f.before + QSet<QString>{"written meanwhile"});
    EXPECT_EQ(f.page->HistoryGeneration(), 0u);
}

// Fewer messages than counted (the client deleted one meanwhile) is no surprise: the rest goes.
TEST(HistoryDeletionOutcome, HistoryThatShrankSinceTheQuestionIsDeleted) {
    OutcomeFixture f;
    f.prompts.answers = {PromptAnswer::Ok};
    f.prompts.whileOpen = [&] {
        if (f.prompts.asked.size() == 1)
            FixtureDb(f.dbPath).Exec("delete from Messages where body_xml = 'to john'");
    };

    f.page->DeleteChosenHistory();
    ASSERT_TRUE(WaitIdle(*f.page, 60000));

    EXPECT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(Bodies(f.dbPath), QSet<QString>{"ann wrote"});
    EXPECT_EQ(f.page->HistoryGeneration(), 1u);
}

// Work that throws (memory running out) ends as a failure told in plain words; the program goes on, nothing is
// deleted, and the page can be used again.
TEST(HistoryDeletionOutcome, JobsThatFailTellWhyAndDeleteNothing) {
    struct Case {
        const char* label;
        bool duringDeletion; // else while counting
        const char* told;
    };
    for (const Case& c :
         {Case{"count", false, "Nothing was deleted.\nThe messages could not be counted: out of memory."},
          Case{"deletion", true,
               "Nothing was deleted.\nThe deletion could not be finished: out of "
               "memory."}}) {
        SCOPED_TRACE(c.label);
        OutcomeFixture f;
        f.prompts.answers = {PromptAnswer::Ok};
        if (c.duringDeletion)
            f.prompts.whileOpen = [&] {
                if (f.prompts.asked.size() == 1)
                    FailNextJobWithoutMemory();
            };
        else
            FailNextJobWithoutMemory();

        f.page->DeleteChosenHistory();
        ASSERT_TRUE(WaitIdle(*f.page, 60000));

        EXPECT_EQ(f.Told().text, c.told);
        EXPECT_EQ(f.Told().icon, PromptIcon::Warning);
        EXPECT_EQ(Bodies(f.dbPath), f.before);
        EXPECT_TRUE(PageForm(*f.page).deleteHistoryButton->isEnabled());
        f.prompts.whileOpen = nullptr;
    }
}

// A file whose Messages table lacks a column the statements name: the user learns that nothing was deleted and
// why, not SQLite's text alone behind an error icon.
TEST(HistoryDeletionOutcome, MissingColumnIsToldInWords) {
    OutcomeFixture f([](FixtureDb& db) {
        db.Exec("drop index IX_Messages_chatname");
        db.Exec("drop index IX_Messages_timestamp");
        db.Exec("alter table Messages drop column chatname");
    });
    f.prompts.answers = {PromptAnswer::Ok};

    f.page->DeleteChosenHistory();
    ASSERT_TRUE(WaitIdle(*f.page, 60000));

    ASSERT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(f.Told().text, "Nothing was deleted.\nThe database does not have the layout of the chat client's message "
                             "database (SQLITE_ERROR[1]: no such column: chatname).");
    EXPECT_EQ(f.Told().icon, PromptIcon::Warning);
    EXPECT_EQ(Bodies(f.dbPath), f.before);
}

// Cancel pressed once the deletion had committed: the messages are gone, and the user is told so rather than
// nothing.
TEST(HistoryDeletionOutcome, CancelAfterTheCommitSaysWhatWasDeleted) {
    OutcomeFixture f;
    f.prompts.answers = {PromptAnswer::Ok};
    std::unique_ptr<JobLatch> latch;
    // Held once everything is committed: the deletion reports itself done.
    f.prompts.whileOpen = [&] {
        if (f.prompts.asked.size() == 1)
            latch = std::make_unique<JobLatch>(1);
    };

    f.page->DeleteChosenHistory();
    ASSERT_TRUE(QTest::qWaitFor([&] { return latch && latch->Reached(); }, 60000));
    AccountHistoryPageAccess::Jobs(*f.page).Cancel();
    ASSERT_TRUE(WaitIdle(*f.page, 60000));

    EXPECT_EQ(f.Told().text, "The deletion had already finished: 2 messages were deleted.");
    EXPECT_EQ(f.Told().icon, PromptIcon::Information);
    EXPECT_EQ(Bodies(f.dbPath), QSet<QString>{"ann wrote"});
    EXPECT_EQ(f.page->HistoryGeneration(), 1u);
}

// A journal the disk would not let be overwritten: the deletion stands, and the user, told nothing after a deletion
// otherwise, learns what may remain and where.
TEST(HistoryDeletionOutcome, JournalLeftUnclearedIsTold) {
#ifdef _WIN32
    GTEST_SKIP() << "databases are opened through the long-path file layer there, not the default one";
#endif
    OutcomeFixture f;
    f.prompts.answers = {PromptAnswer::Ok};
    JournalFaults faults(JournalFaults::Fault::FailWrite);

    f.page->DeleteChosenHistory();
    ASSERT_TRUE(WaitIdle(*f.page, 60000));

    ASSERT_EQ(f.prompts.asked.size(), 2u);
    EXPECT_EQ(f.Told().text, "The deleted messages may still be readable on the disk in " +
                                 QDir::toNativeSeparators(f.dbPath + "-journal") + ", which could not be overwritten.");
    EXPECT_EQ(f.Told().icon, PromptIcon::Information);
    EXPECT_EQ(Bodies(f.dbPath), QSet<QString>{"ann wrote"});
    EXPECT_EQ(f.page->HistoryGeneration(), 1u);
}

} // namespace
