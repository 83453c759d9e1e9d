// What a cleaning leaves of the old archive: on a real disk nothing of what it removed, and where the old bytes could
// not be overwritten, the user is told where they are.
#include "archive/ExportCleaning.h"
#include "archive/ExportHistory.h"
#include "archive/ExportReading.h"
#include "tests/archive/MediaArchive.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchDisk.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

ExportCleaning CleanBob(const QString& path) {
    ExportParse parse = ReadChatExport(path);
    EXPECT_EQ(parse.result, ExportParse::Result::Read) << parse.error.toStdString();
    return CleanChatExport(path, parse.contents, HistoryOf(parse.contents, "bob", std::nullopt));
}

// Bob's history cleaned out of an archive on an ext4 disk: once it is unmounted, neither the removed messages' text
// nor the bytes of the media only they showed are anywhere in its blocks, while what was kept is.
TEST(ExportOldCopy, NothingRemovedIsLeftOnTheDisk) {
    QString why;
    auto disk = ScratchDisk::Mount(&why);
    if (!disk)
        GTEST_SKIP() << why.toStdString();
    const QString path = disk->File("export.tar");
    ASSERT_TRUE(WriteTar(path, media_archive::Members()));
    {
        // On the disk before the cleaning, or the old bytes might never have reached it.
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        ASSERT_TRUE(SyncToDisk(written));
    }
    const ExportCleaning cleaning = CleanBob(path);
    ASSERT_EQ(cleaning.result, ExportCleaning::Result::Cleaned) << cleaning.error.toStdString();
    EXPECT_EQ(cleaning.oldCopy, QString());

    const std::vector<QByteArray> removed = {
        "text-of-bob-photo",          "text-of-alice-video",         "text-of-bob-file",
        "text-of-alice-forward",      "text-of-bob-markup",          "text-of-bob-words",
        "<<media/0-d1-photo.1.jpg>>", "<<media/0-d2-video.1.mp4>>",  "<<media/0-d2-video.2.jpg>>",
        "<<media/0-d3-file.1.pdf>>",  "<<media/0-d5-markup.1.png>>", "<<media/0-d5-markup.json>>"};
    const std::vector<QByteArray> kept = {"text-of-carol-forward", "text-of-carol-words",
                                          "<<media/0-d4-forward.1.jpg>>", "<<media/0-d6-carol.1.jpg>>",
                                          "<<media/0-d7-nobody.1.jpg>>"};
    const QByteArray image = disk->RawImage();
    ASSERT_FALSE(image.isEmpty());
    EXPECT_EQ(FoundIn(image, removed), std::vector<std::string>());
    EXPECT_EQ(FoundIn(image, kept).size(), kept.size());
}

// An archive with a second name keeps its old bytes under that name: the cleaning is done, and the user is told in
// one sentence that the old copy remains, and where.
TEST(ExportOldCopy, ASecondNameIsTold) {
    TempDir dir;
    const QString path = dir.file("export.tar");
    const QString second = dir.file("export-kept.tar");
    ASSERT_TRUE(WriteTar(path, media_archive::Members()));
    const QByteArray original = FileContent(path);
    std::error_code error;
    std::filesystem::create_hard_link(QFile::encodeName(path).toStdString(), QFile::encodeName(second).toStdString(),
                                      error);
    if (error)
        GTEST_SKIP() << "no hard link here: " << error.message();

    const ExportCleaning cleaning = CleanBob(path);
    ASSERT_EQ(cleaning.result, ExportCleaning::Result::Cleaned) << cleaning.error.toStdString();
    EXPECT_NE(FileContent(path), original);
    EXPECT_EQ(FileContent(second), original); // the old copy, as said
    EXPECT_TRUE(cleaning.oldCopy.contains(QDir::toNativeSeparators(second))) << cleaning.oldCopy.toStdString();
    EXPECT_TRUE(cleaning.oldCopy.contains("was not overwritten")) << cleaning.oldCopy.toStdString();
    EXPECT_EQ(ExportCleanedReport(cleaning, "export.tar"),
              "6 messages and 4 files were removed from export.tar.\n" + cleaning.oldCopy);
}

} // namespace
