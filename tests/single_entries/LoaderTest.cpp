/*
 * Loads an account's messages from database files into the page and checks which rows arrive, how
 * they are tied to contacts, when a load is repeated and what is left after a failure, a cancel or
 * the page's end. Most tests write a file through FixtureDb, close it and hand the account over
 * with Show, which returns true if a load ran, even one that failed, and false if none was
 * started. Tests that must look at a load while it runs call ShowAccount and wait for its end
 * themselves. One test runs MessageLoader directly, without a page.
 */
#include "tests/single_entries/PageHarness.h"

#include "controls/ProgressWindow.h"
#include "single_entries/Loader.h"
#include "single_entries/MessageLoads.h"
#include "store/Dates.h"

#include "store/DatabaseClasses.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// A missing marker and an empty stretch between markers both give an empty string, so a caller
// cannot tell them apart. In "#alice/$bob;42" the markers "/$" and ";" enclose "bob".
TEST(ExtractBetween, MarkersAndMisses) {
    struct Case {
        const char16_t* text;
        const char16_t* start;
        const char16_t* end;
        const char16_t* expected;
    } cases[] = {
        {u"#alice/$bob;42", u"#", u"/", u"alice"},
        {u"#alice/$bob;42", u"/$", u";", u"bob"},
        {u"#alice/$bob", u"/$", u";", u""}, // no end marker
        {u"alice/$bob;1", u"#", u"/", u""}, // no start marker
        {u"#/$bob;1", u"#", u"/", u""},     // empty between
        {u"a;#x;y", u"#", u";", u"x"},      // the end marker is looked for after the start marker
        {u"#ab/$", u"/$", u"", u""},        // an empty end marker matches at once
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractBetween(QStringView(c.text), QStringView(c.start), QStringView(c.end)).toString(),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

// Owner alice; bob is a contact of another account, so he is found only as a partner.
struct LoadFixture : PageHarness {
    // The directory belongs to the base, which is constructed first, so the path is ready before
    // the constructor body uses it.
    QString db = dir.file("main.db");
    LoadFixture() {
        // The last number ties a contact to an account: carol and alice to the first, bob and dave
        // to the second. Alice is among her own contacts, which is why messages she sent can show
        // "Alice A".
        SetAccounts({Account(db, "alice", 0), Account(dir.file("other.db"), "bob", 1)},
                    {Contact("carol", "Carol C", 0), Contact("alice", "Alice A", 0), Contact("bob", "Bob B", 1),
                     Contact("dave", "Dave D", 1)});
    }
};

TEST(Loader, SkipsEmptyBodiesAndTiesAuthorsAndPartners) {
    LoadFixture f;
    {
        FixtureDb fixture(f.db);
        fixture.AddAccount("alice");
        // Neither an empty nor a null body may become a row: twelve messages are written and ten
        // are shown.
        fixture.AddMessage(Message("alice", ""));
        fixture.AddMessage(Message("alice", QString()));
        // A partner is looked up only for messages alice sent. In "#alice/$bob;42" the first name
        // is the author, so the second, bob, is taken; in "#bob/$alice;42" the first name already
        // is the other side. Both show "Bob B".
        struct Row {
            const char* author;
            const char* partner;
            const char* chatname;
        } rows[] = {
            {"alice", "dave", "#alice/$bob;1"}, // dialog_partner first
            {"alice", "", "#alice/$bob;42"},    // the second name when the first is the author
            {"alice", "", "#bob/$alice;42"},    // otherwise the first name
            {"alice", "", "no chat form"},
            {"alice", "", "#alice"},      // no "/" after "#"
            {"alice", "", "#alice/$bob"}, // no ";" after "/$"
            {"alice", "", ""},
            {"carol", "dave", "#carol/$alice;1"}, // not sent by the owner: no partner
            {"", "dave", ""},
            {"zed", "", ""}, // no contact record
        };
        int n = 0;
        // The bodies m0 to m9 number the rows, so a row lost or moved shows up in the first
        // column.
        for (const Row& row : rows)
            fixture.AddMessage(
                Message(row.author, QStringLiteral("m%1").arg(n++), 1500000000, row.partner, row.chatname));
        fixture.Close();
    }
    ASSERT_TRUE(f.Show());
    ASSERT_EQ(f.Rows(), 10);
    EXPECT_EQ(f.CountText(), "10");
    EXPECT_EQ(f.Caption(), "Total Records:");
    EXPECT_EQ(f.ColumnTexts(0), QStringList({"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"}));
    EXPECT_EQ(f.ColumnTexts(1),
              QStringList({"alice", "alice", "alice", "alice", "alice", "alice", "alice", "carol", "", ""}));
    EXPECT_EQ(f.ColumnTexts(2), QStringList({"Alice A", "Alice A", "Alice A", "Alice A", "Alice A", "Alice A",
                                             "Alice A", "Carol C", "", ""}));
    // m0 shows dave although its chat name says bob, as the partner field goes first. m7 and m8
    // also name dave there but were not sent by alice, so they stay empty.
    EXPECT_EQ(f.ColumnTexts(3), QStringList({"Dave D", "Bob B", "Bob B", "", "", "", "", "", "", ""}));
    EXPECT_EQ(f.prompts.asked.size(), 0u);
}

TEST(Loader, TellsProgressEvery148Records) {
    LoadFixture f;
    {
        FixtureDb fixture(f.db);
        QList<FixtureMessage> messages;
        for (int i = 0; i < 300; ++i)
            messages << Message("alice", QStringLiteral("body %1").arg(i));
        fixture.AddMessages(messages);
        fixture.Close();
    }
    // The counts as the page receives them: queued from the loader's thread.
    std::vector<int> counts;
    // The page keeps its loads object as a child, and that is the way to it from here.
    MessageLoads* loads = f.page->findChild<MessageLoads*>();
    ASSERT_NE(loads, nullptr);
    // With the page as context and a queued connection the counts are added on the page's thread,
    // the one this test runs on, so the vector needs no lock.
    QObject::connect(
        loads, &MessageLoads::progressed, f.page.get(), [&counts](int count) { counts.push_back(count); },
        Qt::QueuedConnection);
    f.page->ShowAccount(&f.accountPage);
    EXPECT_EQ(f.Rows(), 0); // no rows while the loader runs
    ASSERT_TRUE(f.WaitLoaded());
    // The first count comes before any row, then one at 148 and one at 296; the next would be 444.
    // The total of 300 is therefore not among them and shows only in the count text.
    EXPECT_EQ(counts, (std::vector<int>{0, 148, 296}));
    EXPECT_EQ(f.CountText(), "300");
    EXPECT_EQ(f.Rows(), 300);
}

TEST(Loader, ReloadsOnlyWhenSomethingChanged) {
    LoadFixture f;
    // Both files must exist, because a later step switches to the second account.
    for (const QString& path : {f.db, f.dir.file("other.db")}) {
        FixtureDb fixture(path);
        fixture.AddMessage(Message("alice", "hello", 1500000000));
        fixture.Close();
    }
    const QDate day(2017, 7, 14);
    // The steps build on one another: each changes the page as the step before left it, so their
    // order matters. The pickers count only while "Between" is chosen, hence no load when they
    // change under "All records". A changed history causes one load, and the step after it none.
    struct Step {
        const char* what;
        std::function<void(LoadFixture&)> change;
        bool loads;
    } steps[] = {
        {"first hand-over", [](LoadFixture&) {}, true},
        {"same account again", [](LoadFixture&) {}, false},
        {"Between chosen",
         [&](LoadFixture& p) {
             p.SetRange(day, day.addDays(1));
             p.SetBetween(true);
         },
         true},
        {"same range again", [](LoadFixture&) {}, false},
        {"start picker changed", [&](LoadFixture& p) { p.SetRange(day.addDays(-1), day.addDays(1)); }, true},
        {"end picker changed", [&](LoadFixture& p) { p.SetRange(day.addDays(-1), day.addDays(2)); }, true},
        {"All records chosen", [](LoadFixture& p) { p.SetBetween(false); }, true},
        {"pickers changed under All records", [&](LoadFixture& p) { p.SetRange(day, day); }, false},
        {"other account", [](LoadFixture& p) { p.SelectAccount(1); }, true},
        {"history deleted", [](LoadFixture& p) { AccountHistoryPageAccess::MarkHistoryChanged(p.accountPage); }, true},
        {"after the history reload", [](LoadFixture&) {}, false},
    };
    for (Step& step : steps) {
        step.change(f);
        EXPECT_EQ(f.Show(), step.loads) << step.what;
    }
}

// "Between" loads whole local days: from 00:00:00 of the earlier date up to 23:59:59 of the later one.
TEST(Loader, RangeIsWholeDaysAndOrderFree) {
    LoadFixture f;
    const QDate start(2017, 7, 14);
    const QDate end(2017, 7, 20);
    f.SetRange(start, end);
    const qint64 firstSecond = QDateTime(start, QTime(0, 0)).toSecsSinceEpoch();
    // Taken from the calendar and not by adding 86400 seconds per day, so the limit stays right
    // where a clock change falls into the range.
    const qint64 nextDay = QDateTime(end.addDays(1), QTime(0, 0)).toSecsSinceEpoch();
    {
        FixtureDb fixture(f.db);
        // One message on either side of both limits. With no clock change in that week the range
        // has 7 * 86400 = 604800 seconds, so the bodies are t-1, t0, t604799 and t604800, and the
        // middle two are inside.
        for (qint64 t : {firstSecond - 1, firstSecond, nextDay - 1, nextDay})
            fixture.AddMessage(Message("alice", QStringLiteral("t%1").arg(t - firstSecond), t));
        fixture.Close();
    }
    f.SetBetween(true);
    ASSERT_TRUE(f.Show());
    const QStringList inside = {QStringLiteral("t0"), QStringLiteral("t%1").arg(nextDay - 1 - firstSecond)};
    EXPECT_EQ(f.ColumnTexts(0), inside);

    f.SetRange(end, start); // reversed pickers: the same messages
    // Swapped pickers count as a change, so a load runs although it brings the same messages.
    ASSERT_TRUE(f.Show());
    EXPECT_EQ(f.ColumnTexts(0), inside);
}

TEST(Loader, UnconvertibleDateIsReportedAndNotLoaded) {
    LoadFixture f;
    // Creates a good database, so that the dates are the one thing that can stop the load.
    FixtureDb(f.db).Close();
    f.SetRange(QDate(1950, 1, 1), QDate(2017, 1, 1));
    f.SetBetween(true);
    // False because the dates are turned down before any load starts; the user is still told.
    EXPECT_FALSE(f.Show());
    EXPECT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_TRUE(f.page->DatabasePath().isEmpty());
}

// Each way of failing must end alike: a load that ran, an empty list and one message to the user.
TEST(Loader, FailedLoadIsReported) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"missing file", [](const QString&) {}},
        {"not a database",
         [](const QString& path) {
             // 4096 bytes of "x" make a file that exists and can be opened but lacks the header of
             // an SQLite database.
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         }},
        {"no Messages table",
         [](const QString& path) {
             // The file stays a valid database here; what fails is reading from a table that is
             // gone.
             FixtureDb fixture(path);
             fixture.Exec("drop table Messages");
             fixture.Close();
         }},
    };
    for (const Case& c : cases) {
        LoadFixture f;
        c.make(f.db);
        // Noted before the load, since opening an SQLite database can create a missing file, and
        // this load must not.
        const bool existed = QFile::exists(f.db);
        ASSERT_TRUE(f.Show()) << c.what;
        EXPECT_EQ(f.Rows(), 0) << c.what;
        EXPECT_EQ(f.CountText(), "0") << c.what;
        ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1) << c.what;
        EXPECT_TRUE(f.prompts.asked.back().text.startsWith("The messages could not be read.")) << c.what;
        EXPECT_EQ(QFile::exists(f.db), existed) << c.what; // a missing file is not created
        if (!existed) {
            // For a missing file the user must learn which path was tried, not just that reading
            // failed.
            const QString& text = f.prompts.asked.back().text;
            EXPECT_TRUE(text.contains(f.db + ": no such file")) << qPrintable(text);
        }
    }
}

// Whatever is thrown while the rows are read, the load returns a failed result and keeps none of them.
TEST(Loader, ExceptionDuringTheReadFailsTheLoadAndFreesTheRecords) {
    TempDir dir;
    const QString db = dir.file("main.db");
    {
        FixtureDb fixture(db);
        QList<FixtureMessage> messages;
        for (int i = 0; i < 400; ++i)
            messages << Message("alice", QStringLiteral("body %1").arg(i));
        fixture.AddMessages(messages);
    }
    struct Case {
        const char* what;
        // Called from within the loader's progress callback, so the exception passes through the
        // loader's own reading loop. The thrown int shows that types outside std::exception are
        // caught too.
        std::function<void()> raise;
        bool outOfMemory;
        QString errorText;
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, true, "Not enough memory to load the messages."},
        {"other error", [] { throw std::runtime_error("disk gone"); }, false, "disk gone"},
        {"not an exception class", [] { throw 7; }, false, "Unknown error"},
    };
    for (const Case& c : cases) {
        LoadSnapshot snapshot;
        snapshot.databasePath = db;
        snapshot.accountName = "alice";
        // Runs on the test's own thread, so an exception that LoadMessages let through would reach
        // the test and fail it.
        MessageLoader loader(snapshot);
        // Stays false throughout, so the load cannot end by being stopped.
        const std::atomic<bool> stop{false};
        loader.LoadMessages(stop, [&c](int count) {
            // The call with count 0 comes before any row. With 400 messages a later one, the first
            // at 148, is sure to come.
            if (count > 0) // rows have been stored by then
                c.raise();
        });
        EXPECT_TRUE(loader.result.failed) << c.what;
        EXPECT_EQ(loader.result.outOfMemory, c.outOfMemory) << c.what;
        EXPECT_EQ(loader.result.errorText, c.errorText) << c.what;
        EXPECT_TRUE(loader.result.records.empty()) << c.what;
        // An empty vector may still hold its memory; a capacity of 0 shows that it was given back,
        // which matters most after running out of it.
        EXPECT_EQ(loader.result.records.capacity(), 0u) << c.what;
        EXPECT_TRUE(loader.result.viewIndex.empty()) << c.what;
    }
}

TEST(Loader, PageDestroyedDuringLoad) {
    LoadFixture f;
    {
        FixtureDb fixture(f.db);
        QList<FixtureMessage> messages;
        // Many rows, so that the load is still under way when the page is destroyed.
        for (int i = 0; i < 20000; ++i)
            messages << Message("alice", QStringLiteral("body %1").arg(i), 1500000000 + i, "", "#alice/$bob;1");
        fixture.AddMessages(messages);
        fixture.Close();
    }
    f.page->ShowAccount(&f.accountPage);
    EXPECT_TRUE(f.page->IsLoading());
    f.page.reset(); // stops and joins the loader; nothing is posted to the gone page
    // Delivers whatever is still queued; an event that led to the destroyed page would show itself
    // here. Getting past this line is the whole check.
    QCoreApplication::sendPostedEvents();
    SUCCEED();
}

TEST(Loader, PageClosesAtOnceWhileTheDatabaseIsLocked) {
    LoadFixture f;
    {
        FixtureDb fixture(f.db);
        fixture.AddMessage(Message("alice", "hello"));
        fixture.Close();
    }
    // As the chat client writing: an exclusive lock keeps every reader waiting.
    Database client;
    client.Open(f.db);
    // Held until the rollback at the end of the test, so the loader cannot get on by itself while
    // the page is being closed.
    ASSERT_EQ(client.ExecuteCommand("begin exclusive"), 0);
    f.page->ShowAccount(&f.accountPage);
    ASSERT_TRUE(f.page->IsLoading());
    // The window shows once the load has lasted a while, so by now the loader is waiting for the
    // lock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.page->LoadProgress()->isVisible(); }, 60000));
    EXPECT_TRUE(f.page->IsLoading());

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(f.page->StopWork());
    // No events are processed between the two calls: StopWork must itself have ended the load when
    // it returns.
    EXPECT_FALSE(f.page->IsBusy());
    f.page.reset();
    // Far from the 60 s busy time-out, whatever else the machine does.
    EXPECT_LT(clock.elapsed(), 30000);
    QCoreApplication::sendPostedEvents();
    client.ExecuteCommand("rollback");
}

// The chat client holds the file: the load says so in its window, Cancel ends the wait, and the page is empty and
// can be left; the next hand-over loads again.
TEST(Loader, HeldFileIsWaitedForVisiblyAndCancelLeavesThePageUsable) {
    LoadFixture f;
    {
        FixtureDb fixture(f.db);
        fixture.AddMessage(Message("alice", "hello"));
        fixture.Close();
    }
    f.page->show();
    Database client;
    client.Open(f.db);
    ASSERT_EQ(client.ExecuteCommand("begin exclusive"), 0);
    f.page->ShowAccount(&f.accountPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.page->LoadProgress()->isVisible(); }, 60000));
    EXPECT_EQ(f.page->LoadProgress()->Line()->text(), ProgressWindow::WaitingText());
    EXPECT_TRUE(f.page->IsBusy());

    // The lock is still held, so it is Cancel that ends the load and not the file becoming free.
    f.page->LoadProgress()->CancelButton()->click();
    ASSERT_TRUE(f.WaitLoaded());
    EXPECT_FALSE(f.page->IsBusy());
    EXPECT_FALSE(f.page->LoadProgress()->isVisible());
    EXPECT_EQ(f.Rows(), 0);
    EXPECT_EQ(f.CountText(), "0");
    // An empty path marks that no database is on show. This makes the hand-over below load again,
    // although account and range are the same as before.
    EXPECT_TRUE(f.page->DatabasePath().isEmpty());
    // The user asked for the cancel, so it is not reported as a failure.
    EXPECT_TRUE(f.prompts.asked.empty());

    client.ExecuteCommand("rollback");
    ASSERT_TRUE(f.Show());
    EXPECT_EQ(f.ColumnTexts(0), QStringList{"hello"});
}

// After a load that cannot be shown the list is empty, and the next switch tries again.
TEST(Loader, FailedLoadLeavesNoStaleList) {
    LoadFixture f;
    const QString other = f.dir.file("other.db");
    {
        FixtureDb fixture(f.db);
        fixture.AddMessages({Message("alice", "one"), Message("alice", "two")});
        fixture.Close();
        QFile broken(other);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    // Checks the emptiness at each level: rows on screen, count text, the messages held and the
    // path. Deleting must then stop before its question, since a stale row would let the user
    // delete from a database that is not on show.
    const auto expectEmpty = [&f](const char* what) {
        EXPECT_EQ(f.Rows(), 0) << what;
        EXPECT_EQ(f.CountText(), "0") << what;
        EXPECT_EQ(f.page->Messages().Count(), 0) << what;
        EXPECT_TRUE(f.page->DatabasePath().isEmpty()) << what;
        // Nothing left to act on.
        f.List()->SetAllSelected(true);
        f.page->DeleteSelected();
        EXPECT_EQ(f.MessagesWithCaption("Confirm deletion"), 0) << what;
    };

    ASSERT_TRUE(f.Show());
    ASSERT_EQ(f.Rows(), 2);
    f.SelectAccount(1); // a broken database
    ASSERT_TRUE(f.Show());
    EXPECT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    expectEmpty("broken database");
    // The same account without any change: after a good load this would return false, but a failed
    // one is not remembered as loaded.
    ASSERT_TRUE(f.Show()); // tried again, failing again
    EXPECT_EQ(f.MessagesWithCaption("Talvoro"), 2);

    // The broken file is replaced by a good one under the same path, so the next hand-over
    // succeeds with no change on the page.
    QFile::remove(other);
    {
        FixtureDb fixture(other);
        fixture.AddMessage(Message("bob", "mended"));
        fixture.Close();
    }
    ASSERT_TRUE(f.Show());
    EXPECT_EQ(f.ColumnTexts(0), QStringList{"mended"});

    // Dates that cannot be converted, after a good load.
    f.SetRange(QDate(1950, 1, 1), QDate(2017, 1, 1));
    f.SetBetween(true);
    EXPECT_FALSE(f.Show());
    // The count runs over the whole test: two failed loads and now the dates.
    EXPECT_EQ(f.MessagesWithCaption("Talvoro"), 3);
    expectEmpty("unconvertible dates");
    f.SetBetween(false);
    // Back to all records, the same database is read once more, because the refused dates cleared
    // its path.
    ASSERT_TRUE(f.Show());
    EXPECT_EQ(f.Rows(), 1);
}

} // namespace
