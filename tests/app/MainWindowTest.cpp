// The main window: running-client question, start-up, page switching, keys and the close request.
#include "app/MainWindow.h"
#include "account_history/AccountHistoryPage.h"
#include "app/Application.h"
#include "platform/CloseRequest.h"
#include "platform/Prompts.h"
#include "single_entries/SingleEntriesPage.h"
#include "tests/support/AppDataOverride.h"
#include "tests/support/Programs.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitIdle.h"
#include "tools/FixtureDb.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#ifndef _WIN32
#include <QLocalSocket>
#endif

namespace {

// The row of page items above the pages.
QListWidget* Switcher(const MainWindow& window) {
    return window.findChild<QListWidget*>(QStringLiteral("pageSwitcher"));
}

// Waits for a condition that another event (a socket, a queued call) makes true; fails after a minute (a fault,
// never a slow machine).
template <class F> bool WaitFor(F condition) {
    QDeadlineTimer deadline(60000);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

// An empty application-data folder of its own, so that no real profile is read.
struct WindowFixture {
    TempDir appData;
    AppDataOverride appDataOverride{appData.path()};
    ScriptedPrompts prompts;
};

// A process whose executable carries the given name: a copy of a sleeping program.
class NamedProcess {
public:
    explicit NamedProcess(const QString& fileName) {
        const QString path = folder.file(fileName);
        QFile::copy(SleepProgram(), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WithoutOurConsole(process);
        process.start(path, {"120"});
        started = process.waitForStarted() && WaitForProcessName(process.processId());
    }
    ~NamedProcess() {
        process.kill();
        process.waitForFinished();
    }
    bool started = false;

private:
    TempDir folder;
    QProcess process;
};

struct ClientCase {
    const char* executable;
    bool asked;
    PromptAnswer answer;
    bool pagesCreated;
};

class RunningClient : public ::testing::TestWithParam<ClientCase> {};

TEST_P(RunningClient, QuestionDecidesWhetherPagesAreCreated) {
    const ClientCase& c = GetParam();
    WindowFixture f;
    // A profile that would be read if a page were created.
    const QString dbPath = MakeProfileDb(f.appData.path(), "someone");
    { FixtureDb(dbPath).AddMessage({"friend", "hello"}); }
    NamedProcess client(QString::fromLatin1(c.executable));
    ASSERT_TRUE(client.started);
    f.prompts.answers = {c.answer};

    MainWindow dialog(f.prompts);
    const bool created = dialog.CreatePages();

    EXPECT_EQ(created, c.pagesCreated);
    if (c.asked) {
        ASSERT_EQ(f.prompts.asked.size(), 1u);
        EXPECT_EQ(f.prompts.asked[0].text, "Skype running detected, operations will be read-only ! Continue ?");
        EXPECT_EQ(f.prompts.asked[0].caption, "Note");
        EXPECT_EQ(f.prompts.asked[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(f.prompts.asked[0].icon, PromptIcon::Information);
    } else {
        EXPECT_TRUE(f.prompts.asked.empty());
    }
    EXPECT_EQ(dialog.AccountHistory() != nullptr, c.pagesCreated);
    EXPECT_EQ(dialog.SingleEntries() != nullptr, c.pagesCreated);
    if (c.pagesCreated) {
        EXPECT_EQ(dialog.AccountHistory()->Accounts().size(), 1u);
    } else {
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, RunningClient,
                         ::testing::Values(ClientCase{"skype.exe", true, PromptAnswer::No, false},
                                           ClientCase{"SKYPE.EXE", true, PromptAnswer::Yes, true},
                                           ClientCase{"Skype.exe", true, PromptAnswer::Cancel, false},
                                           ClientCase{"myskype.exe", false, PromptAnswer::No, true},
                                           ClientCase{"skype.exe.bak", false, PromptAnswer::No, true}));

struct SwitcherFixture : WindowFixture {
    MainWindow dialog{prompts};
    SwitcherFixture() {
        EXPECT_TRUE(dialog.CreatePages());
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    void ClickItem(int row) {
        QListWidget* list = Switcher(dialog);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    }
    int SelectedRow() const {
        const auto selected = Switcher(dialog)->selectedItems();
        return selected.size() == 1 ? Switcher(dialog)->row(selected[0]) : -1;
    }
    void ExpectPage(int page) {
        EXPECT_EQ(dialog.CurrentPage(), page);
        EXPECT_EQ(SelectedRow(), page);
        EXPECT_EQ(dialog.AccountHistory()->isVisible(), page == 0);
        EXPECT_EQ(dialog.SingleEntries()->isVisible(), page == 1);
    }
};

TEST(MainWindow, StartsOnTheAccountHistoryPage) {
    SwitcherFixture f;
    EXPECT_EQ(f.dialog.windowTitle(), "Talvoro 1.3");
    ASSERT_EQ(Switcher(f.dialog)->count(), 2);
    EXPECT_EQ(Switcher(f.dialog)->item(0)->text(), "Account History");
    EXPECT_EQ(Switcher(f.dialog)->item(1)->text(), "Single Entries");
    EXPECT_EQ(Switcher(f.dialog)->iconSize(), QSize(48, 48));
    f.ExpectPage(0);
    // Both pages fill the area of the hidden frame (a page of fixed size keeps its size).
    const QRect pageArea = f.dialog.findChild<QWidget*>("pageArea")->geometry();
    EXPECT_EQ(f.dialog.AccountHistory()->geometry(), pageArea);
    EXPECT_EQ(f.dialog.SingleEntries()->geometry().topLeft(), pageArea.topLeft());
    EXPECT_TRUE(f.prompts.asked.empty());
}

TEST(MainWindow, RefusesAccountHistoryWhileSingleEntriesIsBusy) {
    SwitcherFixture f;
    f.ClickItem(1);
    f.ExpectPage(1);

    // A job holds the page's messages until it is let go.
    std::atomic<bool> letGo{false};
    ASSERT_TRUE(f.dialog.SingleEntries()->Jobs().Start(
        "a job",
        [&letGo](JobContext& context) {
            while (!letGo && !context.Stopped())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [](bool) {}));
    f.ClickItem(0);
    f.ExpectPage(1);

    letGo = true;
    ASSERT_TRUE(WaitIdle(*f.dialog.SingleEntries(), 60000));
    f.ClickItem(0);
    f.ExpectPage(0);
}

TEST(MainWindow, ClickBesideTheItemsKeepsTheSelection) {
    SwitcherFixture f;
    f.ClickItem(1);
    QListWidget* list = Switcher(f.dialog);
    const QPoint empty(list->viewport()->width() - 5, list->viewport()->height() / 2);
    ASSERT_EQ(list->itemAt(empty), nullptr);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);
    QCoreApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, empty);
    QCoreApplication::processEvents();

    f.ExpectPage(1);
}

TEST(MainWindow, EnterDoesNothingAndEscClosesOnlyFromTheWindowsOwnControls) {
    SwitcherFixture f;
    QWidget* accountList = f.dialog.AccountHistory()->findChild<QWidget*>("accountList");
    ASSERT_NE(accountList, nullptr);
    accountList->setFocus();
    QTest::keyClick(accountList, Qt::Key_Return);
    QTest::keyClick(accountList, Qt::Key_Escape);
    EXPECT_TRUE(f.dialog.isVisible());
    f.ExpectPage(0);

    Switcher(f.dialog)->setFocus();
    QTest::keyClick(Switcher(f.dialog), Qt::Key_Return);
    EXPECT_TRUE(f.dialog.isVisible());
    QTest::keyClick(Switcher(f.dialog), Qt::Key_Escape);
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_EQ(f.dialog.result(), QDialog::Rejected);
}

#ifndef _WIN32
// A socket folder of its own, apart from any running instance.
class OwnRuntimeFolder {
public:
    OwnRuntimeFolder() : previous(qgetenv("XDG_RUNTIME_DIR")) { qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8()); }
    ~OwnRuntimeFolder() {
        if (previous.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previous);
    }

private:
    TempDir folder;
    QByteArray previous;
};
#endif

// Asks the running instance to close, as another program does; true once `handled` says the request took effect.
template <class F> bool SendCloseRequest(F handled) {
#ifdef _WIN32
    // The registered message, broadcast by a separate process.
    if (!BroadcastFromAnotherProcess(CloseRequestListener::ServerName()))
        return false;
#else
    QLocalSocket socket;
    socket.connectToServer(CloseRequestListener::ServerName());
    if (!socket.waitForConnected(60000))
        return false;
#endif
    return WaitFor(handled);
}

TEST(MainWindow, CloseRequestFromAnotherProgramClosesTheWindow) {
    WindowFixture f;
#ifndef _WIN32
    OwnRuntimeFolder runtime;
#endif
    Application app;
    ASSERT_TRUE(app.Start(f.prompts));
    app.Window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.Window()));

    EXPECT_TRUE(SendCloseRequest([&] { return !app.Window()->isVisible(); }));
}

// A sender that found the main window posts the message to it rather than broadcasting it. Only the Windows platform
// gives the window a handle: app_main_window_native runs this under it.
TEST(MainWindow, CloseRequestPostedToTheMainWindowClosesIt) {
#ifndef _WIN32
    GTEST_SKIP() << "a window message: Windows only";
#else
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        GTEST_SKIP() << "the window has a window handle only on the Windows platform (app_main_window_native)";
    WindowFixture f;
    Application app;
    ASSERT_TRUE(app.Start(f.prompts));
    app.Window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.Window()));

    ASSERT_TRUE(PostFromAnotherProcess(app.Window()->winId(), CloseRequestListener::ServerName()));
    EXPECT_TRUE(WaitFor([&] { return !app.Window()->isVisible(); }));
#endif
}

// The request arrives while the running-client question is open: whatever the answer, no page is created.
TEST(MainWindow, CloseRequestDuringTheStartUpQuestionEndsTheProgram) {
    WindowFixture f;
#ifndef _WIN32
    OwnRuntimeFolder runtime;
#endif
    { FixtureDb(MakeProfileDb(f.appData.path(), "someone")).AddMessage({"friend", "hello"}); }
    NamedProcess client(QStringLiteral("skype.exe"));
    ASSERT_TRUE(client.started);
    Application app;
    bool delivered = false;
    f.prompts.answers = {PromptAnswer::Yes};
    f.prompts.whileOpen = [&] { delivered = SendCloseRequest([&] { return app.Window()->CloseRequested(); }); };

    EXPECT_FALSE(app.Start(f.prompts));

    EXPECT_TRUE(delivered);
    ASSERT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(f.prompts.asked[0].caption, "Note");
    EXPECT_EQ(app.Window()->AccountHistory(), nullptr);
    EXPECT_EQ(app.Window()->SingleEntries(), nullptr);
    EXPECT_EQ(app.Window()->result(), QDialog::Rejected);
    EXPECT_FALSE(app.Window()->isVisible());
}

} // namespace
