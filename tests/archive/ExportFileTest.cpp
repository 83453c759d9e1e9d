/*
 * Checks how messages.json is taken out of a chat export on disk, whether it stands alone or sits
 * in a plain or gzipped tar. Archives are built in a temporary directory with WriteTar, odd or
 * damaged files are written from raw bytes, and ReadExportJson is then run on the path. One test
 * expects the exact JSON back; the other expects a refusal with its reason, or a stop.
 */
#include "archive/ExportFile.h"
#include "tests/support/TempDir.h"
#include "tools/SampleTar.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QByteArray kJson = R"({"userId": "8:alice", "conversations": []})";

// The file is closed when the QFile leaves scope, so the bytes are written out before the caller
// uses the path. EXPECT is used because ASSERT does not work in a function that returns a value.
QString Write(const TempDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The download's own layouts: messages.json alone, in a tar after media (skipped, not read), gzipped, "./" names.
TEST(ChatExportFile, TakesMessagesJsonOutOfEveryLayout) {
    TempDir dir;
    const QByteArray media(3 << 20, 'm');
    // messages.json stands between other members, so the reader has to get past 3 MiB of media and
    // a folder entry to reach it.
    const std::vector<TarMember> withMedia = {
        {"media/1.jpg", media}, {"media/", QByteArray()}, {"messages.json", kJson}, {"media/2.jpg", "x"}};
    for (const QString& name :
         {QStringLiteral("export.tar"), QStringLiteral("export.tar.gz"), QStringLiteral("export.tgz")}) {
        const QString path = dir.file(name);
        ASSERT_TRUE(WriteTar(path, withMedia));
        std::vector<qint64> progress;
        const ExportFileRead read = ReadExportJson(path, nullptr, [&](qint64 at) { progress.push_back(at); });
        ASSERT_EQ(read.result, ExportFileRead::Result::Read) << name.toStdString() << read.error.toStdString();
        EXPECT_EQ(QByteArray::fromStdString(read.json), kJson) << name.toStdString();
        EXPECT_FALSE(progress.empty());
    }
    const QString dotted = dir.file("dotted.tar");
    ASSERT_TRUE(WriteTar(dotted, {{"./messages.json", kJson}}));
    EXPECT_EQ(QByteArray::fromStdString(ReadExportJson(dotted).json), kJson);
    const ExportFileRead plain = ReadExportJson(Write(dir, "messages.json", kJson));
    EXPECT_EQ(plain.result, ExportFileRead::Result::Read);
    EXPECT_EQ(QByteArray::fromStdString(plain.json), kJson);
}

TEST(ChatExportFile, RefusesWhatHoldsNoExportAndSaysWhy) {
    TempDir dir;
    const QString whole = dir.file("whole.tar");
    ASSERT_TRUE(WriteTar(whole, {{"media/a.jpg", QByteArray(4000, 'a')}, {"messages.json", QByteArray(9000, ' ')}}));
    // In 512-byte tar blocks the first member takes 512 + 4096 = 4608 bytes. A cut at 4700 thus
    // falls inside the header of messages.json, and one at 8000 inside its content, which starts
    // at 5120.
    const QByteArray tar = Bytes(whole);
    QByteArray noise(20000, 0);
    // A varied pattern keeps gzip from shrinking the member to almost nothing. The largest
    // product, 19999 * 7919, is about 158 million and fits an int.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) >> 3 ^ i);
    const QString gz = dir.file("whole.tar.gz");
    ASSERT_TRUE(WriteTar(gz, {{"media/a.jpg", noise}, {"messages.json", kJson}}));
    const QByteArray gzBytes = Bytes(gz);
    const QString noJson = dir.file("nojson.tar");
    ASSERT_TRUE(WriteTar(noJson, {{"media/a.jpg", "a"}, {"other.json", kJson}}));
    const struct {
        const char* name;
        QString path;
        const char* says;
    } cases[] = {
        {"no messages.json", noJson, "holds no messages.json"},
        {"not a tar", Write(dir, "text.tar", QByteArray(3000, 'x')), "is not a chat export"},
        {"empty", Write(dir, "empty.tar", QByteArray()), "is not a chat export"},
        {"cut in messages.json", Write(dir, "cut1.tar", tar.left(8000)), "ends early"},
        {"cut in a header", Write(dir, "cut2.tar", tar.left(4700)), "ends early"},
        {"cut in gzip", Write(dir, "cut.tar.gz", gzBytes.left(gzBytes.size() / 2)), "ends early"},
        {"no gzip", Write(dir, "plain.tar.gz", QByteArray(3000, 'x')), "is not a chat export"},
        {"missing", dir.file("gone.tar"), "no such file"},
        {"a folder", dir.path(), "no such file"},
    };
    for (const auto& c : cases) {
        const ExportFileRead read = ReadExportJson(c.path);
        EXPECT_EQ(read.result, ExportFileRead::Result::Refused) << c.name;
        EXPECT_TRUE(read.error.contains(QLatin1String(c.says))) << c.name << ": " << read.error.toStdString();
    }
    // The flag is set before the call, so the result must be Stopped, which is distinct from
    // Refused.
    const std::atomic<bool> stop{true};
    EXPECT_EQ(ReadExportJson(whole, &stop).result, ExportFileRead::Result::Stopped);
}

} // namespace
