/*
 * Feeds damaged or odd chat exports to the reader and checks that each is refused with a reason or
 * read as stated. The helpers build the bad files: a tar header with a false size, gzipped bytes,
 * deeply nested JSON, and a single message with chosen fields. The first test runs a table of such
 * files and, where one reads, also tries to remove all its messages. The second cuts a good export
 * short at many lengths.
 */
#include "archive/ExportCleaning.h"
#include "archive/ExportHistory.h"
#include "archive/ExportJson.h"
#include "archive/ExportReading.h"
#include "tests/archive/ExportTexts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "tools/SampleTar.h"

#include <QFile>
#include <archive.h>
#include <archive_entry.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString Write(const TempDir& dir, const char* name, const QByteArray& bytes) {
    // The file is closed, and so flushed, on return, which lets the caller read the path at once.
    // WriteOnly truncates, so a name can be used again.
    QFile file(dir.file(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// A tar whose first header claims another size: its checksum made right again, so only the size lies.
QByteArray WithClaimedSize(QByteArray tar, const QByteArray& octalSize) {
    // The size field is 12 bytes at offset 124: 11 characters and a NUL. The replacement is just
    // as long, so nothing after it shifts.
    tar.replace(124, 12, octalSize.leftJustified(11, ' ').left(11) + '\0');
    // The checksum counts its own 8 bytes as spaces, so they are blanked before the 512 header
    // bytes are summed.
    tar.replace(148, 8, QByteArray(8, ' '));
    unsigned sum = 0;
    for (int k = 0; k < 512; ++k)
        sum += static_cast<unsigned char>(tar[k]);
    // Six octal digits, a NUL and a space; the length 2 is given because the literal would
    // otherwise end at its NUL.
    tar.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return tar;
}

// bytes gzipped, as a .tar.gz holds a tar.
QByteArray Gzipped(const QByteArray& bytes) {
    struct archive* writer = archive_write_new();
    // The raw format adds no header of its own, so the gzip stream holds just the given bytes. It
    // takes a single regular-file entry, made below.
    archive_write_set_format_raw(writer);
    archive_write_add_filter_gzip(writer);
    // The extra room is for what gzip adds when the bytes do not compress.
    std::vector<char> out(size_t(bytes.size()) + 4096);
    size_t used = 0;
    archive_write_open_memory(writer, out.data(), out.size(), &used);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_write_header(writer, entry);
    archive_write_data(writer, bytes.constData(), size_t(bytes.size()));
    archive_entry_free(entry);
    // Closing writes out the rest of the gzip stream, so the value of used is final only after it.
    archive_write_close(writer);
    archive_write_free(writer);
    return QByteArray(out.data(), qsizetype(used));
}

// The text around the brackets already opens 5 levels, three objects and two arrays, so depth 507
// reaches 512 and 508 reaches 513. It puts 45 bytes before them, so the 508th bracket stands at
// offset 552, the byte named in the first case.
std::string Nested(int depth) {
    return R"({"conversations":[{"MessageList":[{"content":)" + std::string(size_t(depth), '[') +
           std::string(size_t(depth), ']') + "}]}]}";
}

const std::string kExport = ExportText(JsonStyle::Compact);

// A message's key given twice, or given a value of another type: read as the parser meets them, the last of a key
// standing, a value of the wrong type as if not there.
std::string OneMessage(const std::string& fields) {
    return R"({"userId":"8:me","conversations":[{"id":"8:bob","MessageList":[{)" + fields + "}]}]}";
}

// Damaged chat exports: each refused with what is wrong, or read as stated; the program stays up and the file as it
// was, also when a cleaning is tried on one that reads.
TEST(ChatExportDamage, RefusedOrReadAsStatedFileUnchanged) {
    TempDir dir;
    QString error;
    const QString tarPath = dir.file("whole.tar");
    ASSERT_TRUE(WriteTar(tarPath, {{"messages.json", QByteArray::fromStdString(kExport)}, {"media/a.jpg", "jpg"}}));
    const QByteArray tar = FileContent(tarPath);
    // The second messages.json holds one message, so the 7 expected below show that the first was
    // read.
    const QString twoPath = dir.file("two.tar");
    ASSERT_TRUE(WriteTar(twoPath, {{"messages.json", QByteArray::fromStdString(kExport)},
                                   {"messages.json", QByteArray::fromStdString(OneMessage(R"("content":"x")"))}}));
    using Check = std::function<void(const ChatExport&)>;
    // All the files are written while this table is built, so their names must differ. The size
    // that lies within the file is tar.size() - 100: less than the whole file, yet after the
    // 512-byte header it would run 412 bytes past the end.
    const struct {
        const char* name;
        QString path;
        // Null for a file that reads: the loop picks its branch by this, and check must then be
        // set.
        const char* says; // for a file refused: what the reason says
        Check check;      // for a file read: what it holds
        ExportCleaning::Result cleaned = ExportCleaning::Result::Cleaned;
    } cases[] = {
        {"nested 200,000 deep",
         Write(dir, "deep.json", QByteArray::fromStdString(Nested(200000))),
         "more than 512 deep at byte 552",
         {}},
        {"nested deep where the reader skips",
         Write(dir, "deep2.json", QByteArray(400000, '[').prepend("{\"a\":")),
         "512 deep",
         {}},
        {"nested to the limit", Write(dir, "limit.json", QByteArray::fromStdString(Nested(507))), nullptr,
         [](const ChatExport& e) { EXPECT_EQ(e.messages.size(), 1u); }},
        {"one deeper", Write(dir, "over.json", QByteArray::fromStdString(Nested(508))), "512 deep", {}},
        {"a size beyond the file", Write(dir, "huge.tar", WithClaimedSize(tar, "77777777777")), "ends early", {}},
        {"a size beyond what the gzipped file can hold",
         Write(dir, "huge.tar.gz", Gzipped(WithClaimedSize(tar, "77777777777"))),
         "ends early",
         {}},
        {"a size within the file that lies",
         Write(dir, "lies.tar", WithClaimedSize(tar, QByteArray::number(tar.size() - 100, 8))),
         "ends early",
         {}},
        {"bad UTF-8: overlong",
         Write(dir, "u1.json", QByteArray::fromStdString(OneMessage("\"content\":\"\xc0\xaf\""))),
         "not valid UTF-8 (at byte",
         {}},
        {"bad UTF-8: a surrogate",
         Write(dir, "u2.json", QByteArray::fromStdString(OneMessage("\"c\xed\xa0\x80\":1"))),
         "not valid UTF-8",
         {}},
        {"bad UTF-8: cut",
         Write(dir, "u3.json", QByteArray::fromStdString(OneMessage("\"content\":\"\xe2\x82\""))),
         "not valid UTF-8",
         {}},
        {"types swapped",
         Write(dir, "types.json",
               QByteArray::fromStdString(OneMessage(
                   R"("content":5,"from":{"id":"8:bob"},"originalarrivaltime":true,"messagetype":["RichText"])"))),
         nullptr,
         [](const ChatExport& e) {
             // A failed ASSERT leaves only this lambda, before messages[0] is touched; the loop
             // goes on.
             ASSERT_EQ(e.messages.size(), 1u);
             EXPECT_TRUE(e.messages[0].content.isEmpty());
             EXPECT_EQ(e.messages[0].author, -1);
             EXPECT_FALSE(e.messages[0].hasTime);
             EXPECT_TRUE(e.messages[0].type.isEmpty());
         }},
        {"keys twice",
         Write(dir, "twice.json",
               QByteArray::fromStdString(OneMessage(R"("content":"a","from":"8:carol","content":"b","from":"8:bob")"))),
         nullptr,
         [](const ChatExport& e) {
             ASSERT_EQ(e.messages.size(), 1u);
             EXPECT_EQ(e.messages[0].content, QStringLiteral("b"));
             EXPECT_EQ(e.contacts[size_t(e.messages[0].author)].name, QStringLiteral("bob"));
         }},
        {"two lists of conversations",
         Write(dir, "lists.json",
               R"({"conversations":[{"id":"8:bob","MessageList":[{"from":"8:bob"}]}],)"
               R"("conversations":[{"id":"8:bob","MessageList":[{"from":"8:bob"}]}]})"),
         nullptr, [](const ChatExport& e) { EXPECT_EQ(e.messages.size(), 2u); }},
        {"a second messages.json", twoPath, nullptr, [](const ChatExport& e) { EXPECT_EQ(e.messages.size(), 7u); }},
        {"bytes after the tar's end", Write(dir, "after.tar", tar + QByteArray(3000, 'z')), nullptr,
         [](const ChatExport& e) { EXPECT_EQ(e.messages.size(), 7u); }, ExportCleaning::Result::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray original = FileContent(c.path);
        const ExportParse parse = ReadChatExport(c.path);
        if (c.says) {
            EXPECT_EQ(parse.result, ExportParse::Result::Refused);
            EXPECT_TRUE(parse.error.contains(QLatin1String(c.says))) << parse.error.toStdString();
        } else {
            ASSERT_EQ(parse.result, ExportParse::Result::Read) << parse.error.toStdString();
            c.check(parse.contents);
            const std::vector<bool> removed(parse.contents.messages.size(), true);
            const ExportCleaning cleaning = CleanChatExport(c.path, parse.contents, removed);
            EXPECT_EQ(cleaning.result, c.cleaned) << cleaning.error.toStdString();
            // A cleaned file has changed, so it skips the comparison below, which holds refused
            // and failed ones to their old bytes.
            if (cleaning.result == ExportCleaning::Result::Cleaned)
                continue;
            EXPECT_FALSE(cleaning.error.isEmpty());
        }
        EXPECT_EQ(FileContent(c.path), original);
    }
}

// Cut anywhere, a messages.json is refused; in a tar, cut at any header or block, the export is too.
TEST(ChatExportDamage, RefusesTextCutAnywhere) {
    for (size_t at = 0; at < kExport.size() - 1; ++at) {
        if (std::string("{}[],:\"").find(kExport[at]) == std::string::npos)
            continue;
        // Cuts just before and just after the character. The cap drops at least the last two
        // bytes, so the whole text is never tried.
        for (const size_t length : {at, std::min(at + 1, kExport.size() - 2)}) {
            std::string cut = kExport.substr(0, length);
            const ExportParse parse = ParseChatExport(cut);
            EXPECT_EQ(parse.result, ExportParse::Result::Refused) << length;
            EXPECT_FALSE(parse.error.isEmpty());
        }
    }
    TempDir dir;
    const QString path = dir.file("whole.tar");
    ASSERT_TRUE(
        WriteTar(path, {{"media/a.jpg", QByteArray(700, 'a')}, {"messages.json", QByteArray::fromStdString(kExport)}}));
    const QByteArray tar = FileContent(path);
    // The picture takes a 512-byte header and 700 bytes padded to 1024, so the header of
    // messages.json starts at 1536 and its text at 2048. The bound therefore stops short of the
    // text's end, and steps of 256 land both on block edges and inside blocks.
    for (qsizetype length = 0; length < 1536 + qsizetype(kExport.size()); length += 256) {
        const QString cut = Write(dir, "cut.tar", tar.left(length));
        EXPECT_EQ(ReadChatExport(cut).result, ExportParse::Result::Refused) << length;
    }
}

} // namespace
