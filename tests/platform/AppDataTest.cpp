#include "platform/AppData.h"
#include "tests/support/AppDataOverride.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Sets or unsets one environment variable for the test and puts the old value back.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name(name), had(qEnvironmentVariableIsSet(name)) {
        old = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvOverride() {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    bool had;
    QByteArray old;
};

} // namespace

#ifndef _WIN32
TEST(ChatClientDataFolder, FollowsAppDataOrTheHomeFolder) {
    const struct {
        const char* appData;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/roaming", "/home/u", "/data/roaming/Skype"},
        {"/data/roaming/", "/home/u", "/data/roaming/Skype"},
#ifdef Q_OS_MACOS
        {nullptr, "/Users/u", "/Users/u/Library/Application Support/Skype"},
#else
        {nullptr, "/home/u", "/home/u/.Skype"},
        {"", "/home/u/", "/home/u/.Skype"},
#endif
    };
    for (const auto& c : cases) {
        EnvOverride appData("APPDATA", c.appData);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(ChatClientDataFolder(), QString::fromUtf8(c.expected)) << (c.appData ? c.appData : "(unset)");
    }
}
#endif

#ifdef _WIN32
// The shell's roaming folder, whatever the environment says: the variable is only a copy of it.
TEST(ChatClientDataFolder, IsTheShellsRoamingFolder) {
    const QString roaming = QDir::toNativeSeparators(qEnvironmentVariable("APPDATA"));
    ASSERT_FALSE(roaming.isEmpty());
    EXPECT_TRUE(ChatClientDataFolder().endsWith(QStringLiteral("\\AppData\\Roaming\\Skype"), Qt::CaseInsensitive))
        << qPrintable(ChatClientDataFolder());
    EXPECT_EQ(ChatClientDataFolder().compare(roaming + QStringLiteral("\\Skype"), Qt::CaseInsensitive), 0);
    EnvOverride appData("APPDATA", "C:\\elsewhere");
    EXPECT_EQ(ChatClientDataFolder().compare(roaming + QStringLiteral("\\Skype"), Qt::CaseInsensitive), 0);
}

// A redirected roaming folder (as an administrator's folder redirection sets it) is followed. Once the redirect has
// gone, the folder the shell keeps in the registry for programs that read it there is no longer the test's.
TEST(ChatClientDataFolder, FollowsARedirectedRoamingFolder) {
    TempDir folder;
    {
        AppDataOverride redirect(folder.file(QStringLiteral("Roaming \u00e9t\u00e9")));
        EXPECT_EQ(ChatClientDataFolder(),
                  QDir::toNativeSeparators(folder.file(QStringLiteral("Roaming \u00e9t\u00e9/Skype"))));
    }
    const QSettings shellCache(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
        QSettings::NativeFormat);
    EXPECT_FALSE(shellCache.value(QStringLiteral("AppData"))
                     .toString()
                     .startsWith(QDir::toNativeSeparators(folder.path()), Qt::CaseInsensitive))
        << qPrintable(shellCache.value(QStringLiteral("AppData")).toString());
}

// A test program that ends while the roaming folder is redirected (as a crash does) leaves it redirected; the next test
// program's start puts the user's setting back.
TEST(AppDataOverride, ARunThatEndedRedirectedIsUndoneAtTheNextStart) {
    const QString original = ChatClientDataFolder();
    ASSERT_FALSE(original.isEmpty());
    TempDir folder;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALVORO_TEST_REDIRECT_TO"), folder.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AppDataOverride.DISABLED_EndsWhileRedirected"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(60000));
    struct Restore {
        ~Restore() { AppDataOverride::RestoreAfterCrash(); }
    } restoreAnyway;
    EXPECT_EQ(child.exitCode(), 3);
    EXPECT_EQ(ChatClientDataFolder(), QDir::toNativeSeparators(folder.file(QStringLiteral("Skype"))));

    AppDataOverride::RestoreAfterCrash();
    EXPECT_EQ(ChatClientDataFolder(), original);
    // Once put back, the backup is gone: an override now keeps the setting's value of its own.
    {
        AppDataOverride redirect(folder.path());
        EXPECT_NE(ChatClientDataFolder(), original);
    }
    EXPECT_EQ(ChatClientDataFolder(), original);
}

// Run by the test above as a program of its own.
TEST(AppDataOverride, DISABLED_EndsWhileRedirected) {
    AppDataOverride redirect(qEnvironmentVariable("TALVORO_TEST_REDIRECT_TO"));
    TerminateProcess(GetCurrentProcess(), 3);
}
#endif
