#include "platform/Processes.h"
#include "tests/support/Programs.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

// A real process whose executable is a copy of a sleeping program under the client's name.
TEST(Processes, NameTheExecutableOfARunningProcess) {
    for (const char* name : {"skype.exe", "SKYPE.EXE"}) {
        TempDir dir;
        const QString path = dir.file(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::copy(SleepProgram(), path));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcess child;
        WithoutOurConsole(child);
        child.start(path, {QStringLiteral("60")});
        ASSERT_TRUE(child.waitForStarted()) << name;
        const qint64 pid = child.processId();
        ASSERT_TRUE(WaitForProcessName(pid)) << name;

        EXPECT_EQ(ProcessImageName(pid), QString::fromUtf8(name));
        // Room for one identifier at first: the list must grow until it holds every process, not stop at the room.
        for (size_t room : {size_t(1), size_t(1024)}) {
            bool ok = false;
            const std::vector<qint64> ids = ListProcessIds(&ok, room);
            EXPECT_TRUE(ok);
            EXPECT_NE(std::find(ids.begin(), ids.end(), pid), ids.end()) << name << ", room " << room;
        }

        child.kill();
        child.waitForFinished();
    }
}

TEST(Processes, UnreadableProcessHasNoName) {
    EXPECT_EQ(ProcessImageName(0), QString());
    EXPECT_EQ(ProcessImageName(-5), QString());
    EXPECT_EQ(ProcessImageName(0x7ffffff0), QString());
}
