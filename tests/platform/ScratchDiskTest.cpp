#include "tests/support/ScratchDisk.h"

#include <QFile>
#include <gtest/gtest.h>

// What the raw-disk tests rest on: a removed file's bytes stay readable in the image, and the image is searched
// whole.
TEST(ScratchDisk, RemovedFileStaysReadableInTheImage) {
    QString why;
    auto disk = ScratchDisk::Mount(&why);
    if (!disk)
        GTEST_SKIP() << "no scratch disk: " << why.toStdString();
    const QByteArray removed = "removed-8f3c1a-but-its-blocks-stay";
    const QByteArray kept = "kept-5d21e0-in-a-live-file";
    for (const auto& [name, bytes] : {std::pair{"gone.txt", removed}, std::pair{"kept.txt", kept}}) {
        QFile file(disk->File(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.repeated(64));
        // As a database does: written through to its blocks before it is removed (else it never reaches the disk).
        ASSERT_TRUE(SyncToDisk(file));
    }
    ASSERT_TRUE(QFile::remove(disk->File(QStringLiteral("gone.txt"))));
    const QByteArray image = disk->RawImage();
    ASSERT_FALSE(image.isEmpty());
    EXPECT_EQ(FoundIn(image, {removed, kept, QByteArray("never-written-7a")}),
              (std::vector<std::string>{removed.toStdString(), kept.toStdString()}));
}
