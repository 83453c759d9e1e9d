#pragma once

#include "platform/redirect/RoamingRedirect.h"

#include <QString>

// The chat client's data folder pointed at a test folder for the object's lifetime (RoamingRedirect). Where the
// redirect is not allowed (Windows outside Wine without TALVORO_TESTS_MAY_CHANGE_SHELL_FOLDERS=1) the running test is
// skipped with that reason, and where it fails the test fails: the constructor does not return to it.
class AppDataOverride {
public:
    explicit AppDataOverride(const QString& folder);

    // Puts back a roaming-folder setting that a test program left redirected when it ended without restoring it.
    // Called at every test program's start.
    static void RestoreAfterCrash() { RoamingRedirect::RestoreAfterCrash(); }

private:
    RoamingRedirect redirect;
};
