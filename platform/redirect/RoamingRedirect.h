#pragma once

#include <QByteArray>
#include <QString>

// Points the lookup of the chat client's data folder (ChatClientDataFolder) at another folder for the object's
// lifetime. Elsewhere that is the APPDATA variable; on Windows the folder comes from the shell, so the user's
// roaming-folder setting in the registry is redirected (as folder redirection does) and put back when the object
// goes. Changing that setting is the user's whole roaming folder for every program: outside Wine it is done only
// when TALVORO_TESTS_MAY_CHANGE_SHELL_FOLDERS=1 is set. The setting's old value is also kept under a key of the
// user's, so that a program that ended while redirected is undone by the next one's start (RestoreAfterCrash).
class RoamingRedirect {
public:
    enum class Result { Redirected, NotAllowed, Failed };

    explicit RoamingRedirect(const QString& folder);
    ~RoamingRedirect();
    RoamingRedirect(const RoamingRedirect&) = delete;
    RoamingRedirect& operator=(const RoamingRedirect&) = delete;

    Result result() const { return outcome; }
    // Why the folder was not redirected; empty when it was.
    const QString& reason() const { return why; }

    // Puts back a roaming-folder setting that a program left redirected when it ended without restoring it. Does
    // nothing elsewhere or when nothing was left.
    static void RestoreAfterCrash();

private:
    Result outcome = Result::Failed;
    QString why;
    bool had = false;
    unsigned long type = 0;
    QByteArray old;
    bool ownsBackup = false;
};
