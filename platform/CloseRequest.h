#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Another program asks the running instance to close: on Windows through the registered window message of that name,
// broadcast or posted to any of the program's top-level windows (elevated or not), elsewhere by connecting to a local
// socket of that name. The copies a broadcast leaves in each window give one signal.
class CloseRequestListener : public QObject {
    Q_OBJECT
public:
    explicit CloseRequestListener(QObject* parent = nullptr);
    ~CloseRequestListener() override;

    // Starts listening; false when the name cannot be taken (for instance another instance holds it).
    bool Listen();

    // What a client passes to QLocalSocket::connectToServer (the registered message's name on Windows).
    static QString ServerName();

signals:
    void closeRequested();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
