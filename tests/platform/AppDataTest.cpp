#include "platform/AppData.h"
#include "tests/support/AppDataOverride.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QDir>
#include <gtest/gtest.h>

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

// A redirected roaming folder (as an administrator's folder redirection sets it) is followed.
TEST(ChatClientDataFolder, FollowsARedirectedRoamingFolder) {
    TempDir folder;
    AppDataOverride redirect(folder.file(QStringLiteral("Roaming \u00e9t\u00e9")));
    EXPECT_EQ(ChatClientDataFolder(),
              QDir::toNativeSeparators(folder.file(QStringLiteral("Roaming \u00e9t\u00e9/Skype"))));
}
#endif
