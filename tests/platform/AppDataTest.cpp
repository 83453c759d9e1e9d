#include "platform/AppData.h"

#include <QByteArray>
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
