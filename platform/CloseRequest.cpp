#include "platform/CloseRequest.h"

namespace {
const wchar_t kCloseMessageName[] = L"ihuumihuuuubuaaaa-{E485BD9C-1597-4dd1-8A07-48A40FC7CC44}";
}

#ifdef _WIN32

#include <windows.h>

namespace {

const wchar_t kWindowClass[] = L"TalvoroCloseRequestWindow";

// A hidden top-level window of its own receives the broadcast message: Qt's own windows may not exist yet (or at
// all, offscreen), and Qt's message window is message-only, which broadcasts never reach. Qt's event loop
// dispatches the messages of every window of the thread, so this one is served like the rest.
LRESULT CALLBACK CloseWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* listener = reinterpret_cast<CloseRequestListener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    static const UINT closeMessage = RegisterWindowMessageW(kCloseMessageName);
    if (listener && closeMessage != 0 && message == closeMessage) {
        emit listener->closeRequested();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

struct CloseRequestListener::Private {
    HWND window = nullptr;
};

CloseRequestListener::CloseRequestListener(QObject* parent) : QObject(parent), d(new Private) {}

CloseRequestListener::~CloseRequestListener() {
    if (d->window)
        DestroyWindow(d->window);
}

bool CloseRequestListener::Listen() {
    if (d->window)
        return true;
    if (RegisterWindowMessageW(kCloseMessageName) == 0)
        return false;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CloseWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    // Never shown; WS_POPUP without WS_VISIBLE keeps it off the screen and the task bar.
    d->window =
        CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!d->window)
        return false;
    SetWindowLongPtrW(d->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

QString CloseRequestListener::ServerName() {
    return QString::fromWCharArray(kCloseMessageName);
}

#else

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// True when a server accepts connections at the socket path; a refused connection means a stale file.
bool SomethingAnswers(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.size() >= static_cast<int>(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answered;
}

} // namespace

struct CloseRequestListener::Private {
    QLocalServer server;
    std::unique_ptr<QLockFile> lock;
};

CloseRequestListener::CloseRequestListener(QObject* parent) : QObject(parent), d(new Private) {
    connect(&d->server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = d->server.nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
            emit closeRequested();
        }
    });
}

CloseRequestListener::~CloseRequestListener() {
    d->server.close();
}

bool CloseRequestListener::Listen() {
    if (d->server.isListening())
        return true;
    const QString name = ServerName();
    // The lock tells a live instance (which keeps its socket) from a crashed one (whose socket is stale).
    // Qt replaces an existing socket file when it listens with access options, so this check must come first.
    auto lock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock())
        return false;
    if (QFile::exists(name)) {
        if (SomethingAnswers(name))
            return false;
        QLocalServer::removeServer(name);
    }
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(name))
        return false;
    d->lock = std::move(lock);
    return true;
}

QString CloseRequestListener::ServerName() {
    const QString name = QString::fromWCharArray(kCloseMessageName);
    // The per-user runtime folder keeps other users from planting or reaching the socket.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QDir::temp().filePath(name);
    return QDir(runtime).filePath(name);
}

#endif
