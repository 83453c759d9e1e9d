#include "platform/OldBytes.h"
#include "platform/ReplaceFile.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A replacement that overwrites what it replaced: the new file has the name, the old bytes are zeros where the old
// file still lies (seen through a handle kept open here), and nothing is left beside it.
TEST(OldBytes, ReplacedFileIsOverwrittenOnlyWhenItHasNoOtherName) {
    TempDir dir;
    const QString path = dir.file("export.tar");
    const QByteArray old(300000, 'p');
    Write(path, old);
#ifndef _WIN32
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
#endif
    {
        FileReplacement replacement(path, FileReplacement::Replaced::Overwritten);
        ASSERT_EQ(replacement.Open(), FileReplacement::Opened::Yes);
        replacement.Device().write("new");
        ASSERT_TRUE(replacement.Commit());
        EXPECT_EQ(replacement.OldCopyLeft(), FileReplacement::OldCopy::Overwritten);
        EXPECT_EQ(replacement.OldCopyPath(), QString());
    }
    QFile now(path);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.tar"});
#ifndef _WIN32
    kept.seek(0);
    EXPECT_EQ(kept.readAll(), QByteArray(old.size(), '\0'));

    // A file with a second name is someone's other file: it keeps its bytes.
    const QString other = dir.file("copy.tar");
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    OldBytes linked(path);
    EXPECT_FALSE(linked.Held());
    EXPECT_TRUE(linked.OtherNames());
    QFile copy(other);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "new");
#endif
    EXPECT_FALSE(OldBytes(dir.file("none")).Held());
    EXPECT_FALSE(OldBytes(dir.path()).Held());
}

} // namespace
