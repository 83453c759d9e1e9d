#include "platform/CloseRequest.h"

namespace {
const wchar_t kCloseMessageName[] = L"ihuumihuuuubuaaaa-{E485BD9C-1597-4dd1-8A07-48A40FC7CC44}";
}

#ifdef _WIN32

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <windows.h>

namespace {

const wchar_t kWindowClass[] = L"TalvoroCloseRequestWindow";

UINT CloseMessage() {
    static const UINT message = RegisterWindowMessageW(kCloseMessageName);
    return message;
}

// An elevated instance would otherwise drop the message from an ordinary program (user interface privilege
// isolation); the exception is per window.
void AllowFromLowerIntegrity(HWND window) {
    if (window && CloseMessage() != 0)
        ChangeWindowMessageFilterEx(window, CloseMessage(), MSGFLT_ALLOW, nullptr);
}

bool IsOwnTopLevelWindow(HWND window) {
    DWORD process = 0;
    return window && GetAncestor(window, GA_ROOT) == window && GetWindowThreadProcessId(window, &process) != 0 &&
           process == GetCurrentProcessId();
}

} // namespace

// Qt's windows receive the message too: a sender may post it to the main window it found rather than broadcast it.
// Qt hands every message of the thread's queue, and every message its own windows receive, to the native event
// filters first. A broadcast reaches each top-level window once, so the copies of one request are merged into one
// signal.
struct CloseRequestListener::Private : public QObject, public QAbstractNativeEventFilter {
    explicit Private(CloseRequestListener* owner) : owner(owner) {}
    ~Private() override {
        if (filtering && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        if (window)
            DestroyWindow(window);
    }

    void Request() {
        if (pending)
            return;
        pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending = false;
                emit owner->closeRequested();
            },
            Qt::QueuedConnection);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (CloseMessage() != 0 && msg->message == CloseMessage() && IsOwnTopLevelWindow(msg->hwnd))
            Request();
        // Not swallowed: another listener of this process sees it too.
        return false;
    }

    // Every top-level window Qt creates later takes the message from lower integrity too.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            AllowFor(qobject_cast<QWindow*>(object));
        return false;
    }

    static void AllowFor(const QWindow* qtWindow) {
        // Only the Windows platform gives Qt's windows a window handle (not the offscreen one of the tests).
        if (qtWindow && !qtWindow->parent() && qtWindow->handle() &&
            QGuiApplication::platformName() == QLatin1String("windows"))
            AllowFromLowerIntegrity(reinterpret_cast<HWND>(qtWindow->winId()));
    }

    CloseRequestListener* owner;
    HWND window = nullptr;
    bool filtering = false;
    bool pending = false;
};

CloseRequestListener::CloseRequestListener(QObject* parent) : QObject(parent), d(new Private(this)) {}

CloseRequestListener::~CloseRequestListener() = default;

bool CloseRequestListener::Listen() {
    if (d->window)
        return true;
    if (CloseMessage() == 0)
        return false;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    // A hidden top-level window of its own receives the message too: Qt's own windows may not exist yet (or at all,
    // offscreen), and Qt's message window is message-only, which broadcasts never reach. A posted message has met the
    // event filter already; a sent one comes here directly.
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (CloseMessage() != 0 && message == CloseMessage()) {
            if (auto* d = reinterpret_cast<Private*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                d->Request();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    // Never shown; WS_POPUP without WS_VISIBLE keeps it off the screen and the task bar.
    d->window =
        CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!d->window)
        return false;
    SetWindowLongPtrW(d->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d.get()));
    AllowFromLowerIntegrity(d->window);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installNativeEventFilter(d.get());
        application->installEventFilter(d.get());
        d->filtering = true;
        for (const QWindow* window : QGuiApplication::topLevelWindows())
            Private::AllowFor(window);
    }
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
