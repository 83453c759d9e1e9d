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

// The old messages.json without the first occurrence of piece.
JsonCutting Without(const std::string& old, const std::string& piece) {
    JsonCutting cutting{qint64(old.size()), JsonFingerprint(old), {}};
    const size_t at = old.find(piece);
    if (!piece.empty() && at != std::string::npos)
        cutting.cuts.emplace_back(qint64(at), qint64(at + piece.size()));
    return cutting;
}

// Writes the export anew into the file at target.
ExportWrite WriteTo(const QString& source, const QString& target, const JsonCutting& json,
                    const std::atomic<bool>* stop = nullptr) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    return WriteExportWith(source, out, json, {}, stop);
}

const std::string kOld = R"({"conversations": [{"MessageList": []}]})";
const std::string kNew = R"({"conversations": []})";

// Written anew, an export differs from the old one only in its messages.json, the one that was read: every other
// member as it was, in order, a later member of that name too.
TEST(ChatExportRewrite, ChangesOnlyMessagesJson) {
    TempDir dir;
    const JsonCutting cutting = Without(kOld, R"({"MessageList": []})");
    for (const char* name : {"export.tar", "export.tar.gz"}) {
        SCOPED_TRACE(name);
        const QString source = dir.file(name);
        ASSERT_TRUE(WriteTar(source, {{"media/1.jpg", Noise(70000)},
                                      {"messages.json", QByteArray::fromStdString(kOld)},
                                      {"media/", QByteArray()},
                                      {"messages.json", "not this one"},
                                      {"media/2.pdf", Noise(513)}}));
        const QString target = dir.file(QStringLiteral("new-") + name);
        const ExportWrite write = WriteTo(source, target, cutting);
        ASSERT_EQ(write.result, ExportWrite::Result::Written) << write.error.toStdString();
        EXPECT_EQ(write.jsonSize, qint64(kNew.size()));
        EXPECT_EQ(write.fingerprint, JsonFingerprint(kNew));
        std::vector<Member> expected = Members(source);
        ASSERT_EQ(expected.size(), 5u);
        expected[1].bytes = QByteArray::fromStdString(kNew);
        expected[1].size = qint64(kNew.size());
        EXPECT_TRUE(Members(target) == expected);
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.peek(2) == QByteArray("\x1f\x8b"), QString(name).endsWith(".gz"));
    }
    // messages.json on its own is just that text.
    const QString plain = dir.file("messages.json");
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOld.data(), qint64(kOld.size()));
    }
    const ExportWrite write = WriteTo(plain, dir.file("new.json"), cutting);
    ASSERT_EQ(write.result, ExportWrite::Result::Written);
    QFile written(dir.file("new.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), kNew);
}

// A messages.json that is not the text described (another size, the same size with other bytes, none at all) is
// told, as are a stop and a failure on either side.
TEST(ChatExportRewrite, StopsFailsAndFindsAnotherText) {
    TempDir dir;
    const QString source = dir.file("export.tar");
    ASSERT_TRUE(
        WriteTar(source, {{"media/1.jpg", Noise(3 << 20)}, {"messages.json", QByteArray::fromStdString(kOld)}}));
    std::string sameSize = kOld;
    sameSize[3] = 'C';
    for (const std::string& other : {kNew, sameSize}) {
        EXPECT_EQ(WriteTo(source, dir.file("x.tar"), Without(other, "")).result, ExportWrite::Result::Changed);
    }
    const QString without = dir.file("without.tar");
    ASSERT_TRUE(WriteTar(without, {{"media/1.jpg", Noise(10)}}));
    EXPECT_EQ(WriteTo(without, dir.file("y.tar"), Without(kOld, "")).result, ExportWrite::Result::Changed);

    const std::atomic<bool> stop{true};
    EXPECT_EQ(WriteTo(source, dir.file("a.tar"), Without(kOld, ""), &stop).result, ExportWrite::Result::Stopped);
    EXPECT_EQ(WriteTo(dir.file("gone.tar"), dir.file("b.tar"), Without(kOld, "")).result, ExportWrite::Result::Failed);
    // A device that takes nothing.
    QFile closed(dir.file("c.tar"));
    const ExportWrite refused = WriteExportWith(source, closed, Without(kOld, ""));
    EXPECT_EQ(refused.result, ExportWrite::Result::Failed);
    EXPECT_FALSE(refused.error.isEmpty());
}

// Given whole or in pieces of any size, a text has one fingerprint; one changed byte changes it.
TEST(ChatExportRewrite, FingerprintOfPieces) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += char('a' + (i * 7) % 26);
    const quint64 whole = JsonFingerprint(text);
    for (const size_t piece : {1, 3, 31, 32, 33, 100, 999}) {
        JsonFingerprinter fingerprint;
        for (size_t at = 0; at < text.size(); at += piece)
            fingerprint.Add(text.data() + at, std::min(piece, text.size() - at));
        EXPECT_EQ(fingerprint.Value(), whole) << piece;
    }
    for (const size_t at : {0, 31, 500, 999}) {
        std::string changed = text;
        changed[at] ^= 1;
        EXPECT_NE(JsonFingerprint(changed), whole) << at;
    }
    EXPECT_NE(JsonFingerprint(text.substr(0, 999)), whole);
}

} // namespace
