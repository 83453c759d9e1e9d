#include "platform/CloseRequest.h"
#include "tests/support/Programs.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <QLocalSocket>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// A private runtime folder so that the test never meets a running program's socket.
class CloseRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        hadOld = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override {
        if (hadOld)
            qputenv("XDG_RUNTIME_DIR", old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    static bool AskToClose() {
        QLocalSocket client;
        client.connectToServer(CloseRequestListener::ServerName());
        return client.waitForConnected(60000);
    }

    TempDir runtime;
    bool hadOld = false;
    QByteArray old;
};

// What a crashed run leaves behind: a socket file nobody listens on.
void PlantStaleSocket(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

} // namespace

TEST_F(CloseRequestTest, AConnectionAsksToClose) {
    EXPECT_TRUE(CloseRequestListener::ServerName().startsWith(runtime.path() + QLatin1Char('/')));
    CloseRequestListener listener;
    QSignalSpy spy(&listener, &CloseRequestListener::closeRequested);
    ASSERT_TRUE(listener.Listen());
    const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup;
    EXPECT_EQ(QFile::permissions(CloseRequestListener::ServerName()) & others, QFile::Permissions());

    ASSERT_TRUE(AskToClose());
    EXPECT_TRUE(spy.wait(60000));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(CloseRequestTest, AStaleSocketIsReplaced) {
    PlantStaleSocket(CloseRequestListener::ServerName());
    ASSERT_TRUE(QFile::exists(CloseRequestListener::ServerName()));

    CloseRequestListener listener;
    QSignalSpy spy(&listener, &CloseRequestListener::closeRequested);
    ASSERT_TRUE(listener.Listen());
    ASSERT_TRUE(AskToClose());
    EXPECT_TRUE(spy.wait(60000));
}

TEST_F(CloseRequestTest, ALiveListenerKeepsItsName) {
    CloseRequestListener first;
    QSignalSpy firstSpy(&first, &CloseRequestListener::closeRequested);
    ASSERT_TRUE(first.Listen());

    CloseRequestListener second;
    QSignalSpy secondSpy(&second, &CloseRequestListener::closeRequested);
    EXPECT_FALSE(second.Listen());
    // The second listener neither took the socket nor asked the first one to close.
    QCoreApplication::processEvents();
    EXPECT_EQ(firstSpy.count(), 0);

    ASSERT_TRUE(AskToClose());
    EXPECT_TRUE(firstSpy.wait(60000));
    EXPECT_EQ(secondSpy.count(), 0);
}
#endif

#ifdef _WIN32
// The registered message, broadcast by another process, reaches every listening instance; another message does not.
TEST(CloseRequest, TheRegisteredMessageFromAnotherProcessAsksToClose) {
    CloseRequestListener first;
    CloseRequestListener second;
    QSignalSpy firstSpy(&first, &CloseRequestListener::closeRequested);
    QSignalSpy secondSpy(&second, &CloseRequestListener::closeRequested);
    ASSERT_TRUE(first.Listen());
    ASSERT_TRUE(second.Listen());

    ASSERT_TRUE(BroadcastFromAnotherProcess(QStringLiteral("talvoro-test-some-other-message")));
    QTest::qWait(500);
    EXPECT_EQ(firstSpy.count(), 0);

    ASSERT_TRUE(BroadcastFromAnotherProcess(CloseRequestListener::ServerName()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstSpy.count() == 1 && secondSpy.count() == 1; }, 60000));
}

// A top-level window of the program, as the main window is one; a plain system window class, since Qt's windows
// have no window handle offscreen.
class PlainWindow {
public:
    PlainWindow()
        : handle(CreateWindowExW(0, L"STATIC", L"plain", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr)) {}
    ~PlainWindow() { DestroyWindow(handle); }
    const HWND handle;
};

// Posted to one of the program's windows, the message asks to close; a broadcast, which leaves a copy in each of them,
// asks once.
TEST(CloseRequest, TheMessagePostedToAnyOfTheProgramsWindowsAsksToCloseOnce) {
    PlainWindow window;
    ASSERT_NE(window.handle, nullptr);
    CloseRequestListener listener;
    QSignalSpy spy(&listener, &CloseRequestListener::closeRequested);
    ASSERT_TRUE(listener.Listen());

    const auto handle = reinterpret_cast<quintptr>(window.handle);
    ASSERT_TRUE(PostFromAnotherProcess(handle, QStringLiteral("talvoro-test-some-other-message")));
    QTest::qWait(500);
    EXPECT_EQ(spy.count(), 0);

    ASSERT_TRUE(PostFromAnotherProcess(handle, CloseRequestListener::ServerName()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 60000));

    ASSERT_TRUE(BroadcastFromAnotherProcess(CloseRequestListener::ServerName()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 60000));
    QTest::qWait(500);
    EXPECT_EQ(spy.count(), 2);
}
#endif
