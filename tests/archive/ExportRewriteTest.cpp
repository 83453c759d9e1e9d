#include "archive/ExportRewrite.h"
#include "tests/archive/TarMembers.h"
#include "tests/support/TempDir.h"
#include "tools/SampleTar.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray Noise(int size) {
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    return bytes;
}

// Writes the export anew into the file at target.
ExportWrite WriteTo(const QString& source, const QString& target, const std::string& json,
                    const std::atomic<bool>* stop = nullptr) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    return WriteExportWith(source, out, json, stop);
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
        const ExportWrite write = WriteTo(source, target, json);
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
    const ExportWrite write = WriteTo(plain, dir.file("new.json"), json);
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
    EXPECT_EQ(WriteTo(source, dir.file("a.tar"), "{}", &stop).result, ExportWrite::Result::Stopped);
    EXPECT_EQ(WriteTo(dir.file("gone.tar"), dir.file("b.tar"), "{}").result, ExportWrite::Result::Failed);
    // A device that takes nothing.
    QFile closed(dir.file("c.tar"));
    const ExportWrite refused = WriteExportWith(source, closed, "{}");
    EXPECT_EQ(refused.result, ExportWrite::Result::Failed);
    EXPECT_FALSE(refused.error.isEmpty());
}

} // namespace
