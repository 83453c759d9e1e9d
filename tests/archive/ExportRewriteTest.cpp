#include "archive/ExportRewrite.h"
#include "archive/TarSource.h"
#include "tests/support/TempDir.h"
#include "tools/SampleTar.h"

#include <QFile>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

namespace {

struct Member {
    std::string name;
    qint64 size = 0;
    qint64 mtime = 0;
    int perm = 0;
    int type = 0;
    QByteArray bytes;
    bool operator==(const Member& o) const {
        return name == o.name && size == o.size && mtime == o.mtime && perm == o.perm && type == o.type &&
               bytes == o.bytes;
    }
};

// Every member of a tar as libarchive reads it back.
std::vector<Member> Members(const QString& path) {
    TarSource source;
    source.file.setFileName(path);
    EXPECT_TRUE(source.file.open(QIODevice::ReadOnly));
    const ArchiveReader reader = NewTarReader(source);
    EXPECT_EQ(archive_read_open1(reader.get()), ARCHIVE_OK);
    std::vector<Member> members;
    struct archive_entry* entry = nullptr;
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        Member m{archive_entry_pathname(entry),  archive_entry_size(entry),          archive_entry_mtime(entry),
                 int(archive_entry_perm(entry)), int(archive_entry_filetype(entry)), {}};
        char block[4096];
        for (la_ssize_t got; (got = archive_read_data(reader.get(), block, sizeof block)) > 0;)
            m.bytes.append(block, got);
        members.push_back(m);
    }
    return members;
}

QByteArray Noise(int size) {
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    return bytes;
}

// Written anew, an export differs from the old one only in messages.json: every other member as it was, in order.
TEST(ChatExportRewrite, ChangesOnlyMessagesJson) {
    TempDir dir;
    const std::string json = R"({"conversations": []})";
    for (const char* name : {"export.tar", "export.tar.gz"}) {
        SCOPED_TRACE(name);
        const QString source = dir.file(name);
        ASSERT_TRUE(WriteTar(source, {{"media/1.jpg", Noise(70000)},
                                      {"messages.json", R"({"conversations": [{"MessageList": []}]})"},
                                      {"media/", QByteArray()},
                                      {"media/2.pdf", Noise(513)}}));
        const QString target = dir.file(QStringLiteral("new-") + name);
        const ExportWrite write = WriteExportWith(source, target, json);
        ASSERT_EQ(write.result, ExportWrite::Result::Written) << write.error.toStdString();
        std::vector<Member> expected = Members(source);
        ASSERT_EQ(expected.size(), 4u);
        expected[1].bytes = QByteArray::fromStdString(json);
        expected[1].size = qint64(json.size());
        EXPECT_TRUE(Members(target) == expected);
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.peek(2) == QByteArray("\x1f\x8b"), QString(name).endsWith(".gz"));
    }
    // messages.json on its own is replaced by the text.
    const QString plain = dir.file("messages.json");
    const ExportWrite write = WriteExportWith(plain, dir.file("new.json"), json);
    ASSERT_EQ(write.result, ExportWrite::Result::Written);
    QFile written(dir.file("new.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), json);
}

TEST(ChatExportRewrite, StopsAndFailsWithoutPretending) {
    TempDir dir;
    const QString source = dir.file("export.tar");
    ASSERT_TRUE(WriteTar(source, {{"media/1.jpg", Noise(3 << 20)}, {"messages.json", "{}"}}));
    const std::atomic<bool> stop{true};
    EXPECT_EQ(WriteExportWith(source, dir.file("a.tar"), "{}", &stop).result, ExportWrite::Result::Stopped);
    EXPECT_EQ(WriteExportWith(dir.file("gone.tar"), dir.file("b.tar"), "{}").result, ExportWrite::Result::Failed);
    EXPECT_EQ(WriteExportWith(source, dir.file("no/such/folder/c.tar"), "{}").result, ExportWrite::Result::Failed);
}

} // namespace
