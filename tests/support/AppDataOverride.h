#pragma once

#include <QByteArray>
#include <QString>

// Points the lookup of the chat client's data folder at a test folder for the object's lifetime. Elsewhere that is
// the APPDATA variable; on Windows the folder comes from the shell, so the user's roaming-folder setting in the
// registry is redirected (as folder redirection does) and restored afterwards.
class AppDataOverride {
public:
    explicit AppDataOverride(const QString& folder);
    ~AppDataOverride();
    AppDataOverride(const AppDataOverride&) = delete;
    AppDataOverride& operator=(const AppDataOverride&) = delete;

private:
    bool had = false;
    unsigned long type = 0;
    QByteArray old;
};
