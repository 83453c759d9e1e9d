#include "tests/single_entries/PageHarness.h"

#include "store/DatabaseClasses.h"
#include "tests/support/BusyHolders.h"
#include "tests/support/JournalFaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Ten messages by alice and bob; bodies that are easy to find in the file's bytes.
struct DeletionPage : PageHarness {
    QString db = dir.file("main.db");
    QList<qint64> ids;

    explicit DeletionPage(const QString& trigger = QString()) {
        {
            FixtureDb fixture(db);
            fixture.AddAccount("alice");
            QList<FixtureMessage> messages;
            for (int i = 0; i < 10; ++i)
                messages << Message(i % 2 ? "bob" : "alice",
                                    QStringLiteral("%1 secret-body-%2").arg(i % 3 ? "keep" : "find").arg(i),
                                    1500000000 + (i * 7919) % 10);
            ids = fixture.AddMessages(messages);
            if (!trigger.isEmpty())
                fixture.Exec(trigger);
            fixture.Close();
        }
        SetAccounts({Account(db, "alice")}, {Contact("alice", "Alice"), Contact("bob", "Bob")});
        Show();
    }

    QList<qint64> ShownIds() const {
        QList<qint64> shown;
        for (int row = 0; row < Rows(); ++row)
            shown << page->RecordOfRow(row).id;
        return shown;
    }
    void Select(const std::vector<int>& rows) { SelectRows(rows); }
    // Presses Delete Selected, answers the question and waits for the deletion to end.
    void Delete(PromptAnswer answer) {
        prompts.answers.push_back(answer);
        Child<QPushButton>("deleteButton")->click();
        ASSERT_TRUE(WaitLoaded());
    }
    // The database holds exactly `expected`, is sound, and none of the gone bodies is left in its bytes.
    void ExpectDatabase(const QList<qint64>& expected, const QStringList& goneBodies) const {
        EXPECT_EQ(MessageIds(db), expected);
        EXPECT_EQ(QueryInt(db, "select count(*) from pragma_integrity_check where integrity_check = 'ok'"), 1);
        QFile file(db);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const QString& body : goneBodies) {
            EXPECT_FALSE(bytes.contains(body.toUtf8())) << body.toStdString();
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(body.utf16()), body.size() * 2)));
        }
    }
};

QStringList BodiesOf(const DeletionPage& f, const QList<qint64>& ids) {
    QStringList bodies;
    for (qint64 id : ids)
        bodies << QStringLiteral("secret-body-%1").arg(f.ids.indexOf(id));
    return bodies;
}

TEST(Deletion, NothingSelectedOrCancelChangesNothing) {
    DeletionPage f;
    ASSERT_EQ(f.Rows(), 10);
    f.Child<QPushButton>("deleteButton")->click();
    EXPECT_TRUE(f.prompts.asked.empty());

    f.Select({1, 4});
    f.Delete(PromptAnswer::Cancel);
    ASSERT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(f.prompts.asked[0].text,
              "Are you sure you want to delete the selected item(s) ?\n2 message(s) will be deleted.");
    EXPECT_EQ(f.prompts.asked[0].caption, "Confirm deletion");
    EXPECT_EQ(f.prompts.asked[0].buttons, PromptButtons::OkCancel);
    EXPECT_EQ(f.SelectedRows(), (std::vector<int>{1, 4}));
    EXPECT_EQ(f.Rows(), 10);
    EXPECT_EQ(MessageIds(f.db), f.ids);
}

TEST(Deletion, FromASortedSearchResult) {
    DeletionPage f;
    f.Search("find"); // messages 0, 3, 6, 9
    ASSERT_EQ(f.Rows(), 4);
    f.Sort(4, true);
    const QList<qint64> sorted = f.ShownIds();
    f.Select({0, 2});
    const QList<qint64> gone = {sorted[0], sorted[2]};
    f.Delete(PromptAnswer::Ok);

    EXPECT_FALSE(f.page->IsBusy());
    EXPECT_EQ(f.Rows(), 2);
    EXPECT_EQ(f.CountText(), "2");
    EXPECT_EQ(f.Caption(), "Found Records:");
    EXPECT_TRUE(f.SelectedRows().empty());
    EXPECT_EQ(f.List()->sortColumn, -1);
    QList<qint64> rest = {f.ids[0], f.ids[3], f.ids[6], f.ids[9]}; // back in the order of the records
    for (qint64 id : gone)
        rest.removeOne(id);
    EXPECT_EQ(f.ShownIds(), rest);
    EXPECT_EQ(f.page->Messages().Count(), 8);

    QList<qint64> kept = f.ids;
    for (qint64 id : gone)
        kept.removeOne(id);
    f.ExpectDatabase(kept, BodiesOf(f, gone));
    f.Search("");
    EXPECT_EQ(f.ShownIds(), kept);
}

TEST(Deletion, EveryRow) {
    DeletionPage f;
    f.Child<QPushButton>("selectAllButton")->click();
    f.Delete(PromptAnswer::Ok);
    EXPECT_EQ(f.Rows(), 0);
    EXPECT_EQ(f.CountText(), "0");
    EXPECT_EQ(f.page->Messages().Count(), 0);
    f.ExpectDatabase({}, BodiesOf(f, f.ids));
    EXPECT_EQ(f.MessagesWithCaption("Talvoro"), 0);
}

// An id beyond 32 bits whose low half is another row's id: only the selected message goes.
TEST(Deletion, WideIdNamesOnlyItsOwnRow) {
    const qint64 wide = (qint64(1) << 32) + 1;
    DeletionPage f(QStringLiteral("insert into Messages (id, author, body_xml, timestamp) values (%1, 'bob', "
                                  "'wide secret-body', 1500000001)")
                       .arg(wide));
    const int row = int(f.ShownIds().indexOf(wide));
    ASSERT_GE(row, 0);
    f.Select({row});
    f.Delete(PromptAnswer::Ok);
    QList<qint64> expected = f.ids;
    EXPECT_EQ(f.ShownIds().size(), expected.size());
    EXPECT_FALSE(f.ShownIds().contains(wide));
    f.ExpectDatabase(expected, {QStringLiteral("wide secret-body")});
}

// One message the database refuses to delete: the deletion is all or nothing, so every message stays, in the file
// and in the list, and the user is told why.
TEST(Deletion, ARefusedMessageKeepsEveryMessage) {
    DeletionPage f("create trigger refuse before delete on Messages when old.id in (3, 5) "
                   "begin select raise(abort, 'message is kept'); end");
    f.Child<QPushButton>("selectAllButton")->click();
    f.Delete(PromptAnswer::Ok);
    EXPECT_FALSE(f.page->IsBusy());
    EXPECT_EQ(f.ShownIds(), f.ids);
    EXPECT_EQ(f.CountText(), "10");
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    const QString told = f.prompts.asked.back().text;
    EXPECT_TRUE(told.startsWith("Nothing was deleted.\nThe database reported: ")) << told.toStdString();
    EXPECT_TRUE(told.contains("message is kept")) << told.toStdString();
    EXPECT_EQ(f.prompts.asked.back().icon, PromptIcon::Warning);
    EXPECT_EQ(f.page->Messages().SelectedCount(), 10);
    f.ExpectDatabase(f.ids, {});
}

TEST(Deletion, UnopenableDatabaseKeepsEveryRow) {
    DeletionPage f;
    ASSERT_TRUE(QFile::remove(f.db));
    f.Select({0, 1});
    f.Delete(PromptAnswer::Ok);
    EXPECT_FALSE(f.page->IsBusy());
    EXPECT_EQ(f.Rows(), 10);
    // The user may try again once the file is back.
    EXPECT_EQ(f.SelectedRows(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(QFile::exists(f.db));
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_EQ(f.prompts.asked.back().text, "Nothing was deleted.\nThe database file cannot be opened.");
    EXPECT_EQ(f.prompts.asked.back().icon, PromptIcon::Warning);
}

// Another program holds the file: a writer makes the transaction's start wait, a reader its commit. Either way
// the deletion fails after one busy wait (not one per message), nothing goes, and the user is told. The wait is long
// enough that a busy machine's delays cannot pass for a second one.
TEST(Deletion, BusyDatabaseFailsAfterOneWait) {
    constexpr int kWaitMs = 3000;
    for (const BusyHolder& c : BusyHolders()) {
        SCOPED_TRACE(c.what);
        DeletionPage f;
        f.page->SetBusyTimeout(kWaitMs);
        f.Select({0, 2, 4, 6});
        qint64 elapsedMs = 0;
        {
            Database other;
            other.Open(f.db);
            Query holding = c.hold(other);
            QElapsedTimer clock;
            clock.start();
            f.Delete(PromptAnswer::Ok);
            elapsedMs = clock.elapsed();
        }
        EXPECT_LT(elapsedMs, 2 * kWaitMs); // four messages, one wait
        EXPECT_EQ(f.ShownIds(), f.ids);
        f.ExpectDatabase(f.ids, {});
        ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
        const QString told = f.prompts.asked.back().text;
        EXPECT_EQ(told, "Nothing was deleted.\nThe database is in use by another program; close the chat client and "
                        "try again.");
    }
}

// Cancel pressed when the commit was already done: the messages are gone, the list shows so, and the user learns
// that the deletion happened after all.
TEST(Deletion, CancelAfterTheCommitTellsWhatWasDeleted) {
    DeletionPage f;
    f.Select({1, 4, 7});
    const QList<qint64> gone = {f.ids[1], f.ids[4], f.ids[7]};
    f.prompts.answers.push_back(PromptAnswer::Ok);
    f.Child<QPushButton>("deleteButton")->click();
    ASSERT_TRUE(f.page->IsBusy());
    // No events are handled meanwhile, so the job's end waits for the Cancel; its last progress follows the commit.
    QElapsedTimer clock;
    clock.start();
    while (f.page->Jobs().DoneUnits() < 3 && clock.elapsed() < 60000)
        std::this_thread::yield();
    ASSERT_EQ(f.page->Jobs().DoneUnits(), 3);
    f.page->Jobs().Cancel();
    ASSERT_TRUE(f.WaitLoaded());

    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_EQ(f.prompts.asked.back().text, "The deletion had already finished: 3 messages were deleted.");
    EXPECT_EQ(f.prompts.asked.back().icon, PromptIcon::Information);
    EXPECT_EQ(f.Rows(), 7);
    EXPECT_EQ(f.CountText(), "7");
    QList<qint64> kept = f.ids;
    for (qint64 id : gone)
        kept.removeOne(id);
    EXPECT_EQ(f.ShownIds(), kept);
    f.ExpectDatabase(kept, BodiesOf(f, gone));
}

// A journal the disk would not let be overwritten: the messages are gone all the same, and the user, told nothing
// after a deletion otherwise, learns what may remain and where.
TEST(Deletion, JournalLeftUnclearedIsTold) {
#ifdef _WIN32
    GTEST_SKIP() << "databases are opened through the long-path file layer there, not the default one";
#endif
    DeletionPage f;
    f.Select({1, 4});
    JournalFaults faults(JournalFaults::Fault::FailWrite);
    f.Delete(PromptAnswer::Ok);

    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_EQ(f.prompts.asked.back().text, "The deleted messages may still be readable on the disk in " +
                                               QDir::toNativeSeparators(f.db + "-journal") +
                                               ", which could not be overwritten.");
    EXPECT_EQ(f.prompts.asked.back().icon, PromptIcon::Information);
    EXPECT_EQ(f.Rows(), 8);
    QList<qint64> kept = f.ids;
    kept.removeOne(f.ids[1]);
    kept.removeOne(f.ids[4]);
    EXPECT_EQ(MessageIds(f.db), kept);
}

// The question is asked over the main window, so it stays on top of it and blocks it.
TEST(Deletion, QuestionBelongsToTheMainWindow) {
    struct OwnerPrompts : ScriptedPrompts {
        std::vector<const QWidget*> owners;
        PromptAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                                PromptIcon icon) override {
            owners.push_back(owner);
            return ScriptedPrompts::MessageBox(owner, text, caption, buttons, icon);
        }
    } prompts;
    QWidget mainWindow;
    auto* page = new SingleEntriesPage(prompts, &mainWindow);
    page->Initialize();
    LoadResult loaded;
    loaded.records = {MessageData{"hello", 1500000000, 1, -1, -1}};
    page->TakeLoadResult(std::move(loaded));
    page->List()->SetAllSelected(true);
    page->DeleteSelected();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].caption, "Confirm deletion");
    EXPECT_EQ(prompts.owners[0], &mainWindow);
}

} // namespace
