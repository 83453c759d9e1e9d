#pragma once

#include <QByteArray>
#include <QString>

// Points the lookup of the chat client's data folder at a test folder for the object's lifetime. Elsewhere that is
// the APPDATA variable; on Windows the folder comes from the shell, so the user's roaming-folder setting in the
// registry is redirected (as folder redirection does) and put back when the object goes, however the test ends.
// Changing that setting is the user's whole roaming folder for every program: outside Wine it is done only when
// TALVORO_TESTS_MAY_CHANGE_SHELL_FOLDERS=1 is set, and otherwise the running test is skipped with that reason (the
// constructor does not return to it). The setting's old value is also kept under a test key of the user's, so that a
// run that crashed is undone by the next test program's start (RestoreAfterCrash).
class AppDataOverride {
public:
    explicit AppDataOverride(const QString& folder);
    ~AppDataOverride();
    AppDataOverride(const AppDataOverride&) = delete;
    AppDataOverride& operator=(const AppDataOverride&) = delete;

    // Puts back a roaming-folder setting that a test program left redirected when it ended without restoring it.
    // Called at every test program's start; does nothing elsewhere or when nothing was left.
    static void RestoreAfterCrash();

private:
    bool had = false;
    unsigned long type = 0;
    QByteArray old;
    bool ownsBackup = false;
};
