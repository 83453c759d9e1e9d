#include "platform/CloseRequest.h"

namespace {
const wchar_t kCloseMessageName[] = L"ihuumihuuuubuaaaa-{E485BD9C-1597-4dd1-8A07-48A40FC7CC44}";
}

#ifdef _WIN32

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <windows.h>

namespace {

class CloseMessageFilter : public QAbstractNativeEventFilter {
public:
    CloseMessageFilter(CloseRequestListener* listener, UINT message) : listener(listener), message(message) {}

    bool nativeEventFilter(const QByteArray& eventType, void* event, qintptr* result) override {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(event);
        if (msg->message != message)
            return false;
        if (result)
            *result = 0;
        emit listener->closeRequested();
        return true;
    }

private:
    CloseRequestListener* listener;
    UINT message;
};

} // namespace

struct CloseRequestListener::Private {
    std::unique_ptr<CloseMessageFilter> filter;
};

CloseRequestListener::CloseRequestListener(QObject* parent) : QObject(parent), d(new Private) {}

CloseRequestListener::~CloseRequestListener() {
    if (d->filter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(d->filter.get());
}

bool CloseRequestListener::Listen() {
    if (d->filter)
        return true;
    const UINT message = RegisterWindowMessageW(kCloseMessageName);
    if (message == 0 || !QCoreApplication::instance())
        return false;
    d->filter = std::make_unique<CloseMessageFilter>(this, message);
    QCoreApplication::instance()->installNativeEventFilter(d->filter.get());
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
