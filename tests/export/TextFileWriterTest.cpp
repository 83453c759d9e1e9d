/*
 * Checks the bytes TextFileWriter puts on disk in each encoding, when its buffer is sent out, and
 * how it reports failures. Most tests write through Written, or close the writer first, and then
 * read the file back, because text may sit in the buffer until the writer is closed or destroyed.
 * The buffering and error tests instead rely on exact byte counts around a block of 1024 bytes,
 * with the three-byte UTF-8 mark included.
 */
#include "export/TextFileWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using Enc = CTextFileBase::TextEncoding;
// Without modeNoTruncate these flags replace whatever the file held.
constexpr unsigned kCreateWrite = TextFileWriter::modeCreate | TextFileWriter::modeWrite;

std::string Written(Enc encoding, const QString& text) {
    TempDir dir;
    const QString path = dir.file("out.txt");
    {
        TextFileWriter out(path, kCreateWrite, encoding);
        EXPECT_TRUE(out.IsOpen());
        out.Write(text);
        out.WriteNewLine();
    }
    return FileBytes(path);
}

// Builds a new QFileInfo for each call, because an existing one may answer with a cached size.
qint64 SizeOnDisk(const QString& path) {
    return QFileInfo(path).size();
}

TEST(TextFileWriter, EachEncodingStartsWithItsMarkAndEndsLinesWithCrLf) {
    // The UTF-16 strings contain zero bytes, so their length is given: two bytes of mark plus
    // three units of two bytes make 8. The little-endian literal is split before "A", which would
    // otherwise be read as part of the hex escape.
    struct Case {
        Enc encoding;
        std::string expected;
    } cases[] = {
        {CTextFileBase::EncodingUtf8, std::string("\xEF\xBB\xBF"
                                                  "A\r\n")},
        {CTextFileBase::EncodingUtf16Be, std::string("\xFE\xFF\0A\0\r\0\n", 8)},
        {CTextFileBase::EncodingUtf16Le, std::string("\xFF\xFE"
                                                     "A\0\r\0\n\0",
                                                     8)},
        {CTextFileBase::EncodingAnsi, std::string("A\r\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Written(c.encoding, "A")), Hex(c.expected)) << "encoding " << c.encoding;
}

TEST(TextFileWriter, Utf8OfEachCharacterRange) {
    const std::string bom = "\xEF\xBB\xBF";
    // The characters sit at the edges of the UTF-8 lengths: 0x7F is the last with one byte, 0x7FF
    // the last with two, 0x800 the first with three. Two surrogates in the wrong order are both
    // unpaired, so each becomes its own U+FFFD.
    struct Case {
        QString text;
        std::string expected;
    } cases[] = {
        {QString(QChar(0x7F)), "\x7F"},
        {QString(QChar(0xE9)), "\xC3\xA9"},
        {QString(QChar(0x7FF)), "\xDF\xBF"},
        {QString(QChar(0x800)), "\xE0\xA0\x80"},
        {QString(QChar(0x20AC)), "\xE2\x82\xAC"},
        {QString(QChar(0xFFFF)), "\xEF\xBF\xBF"},
        {QString::fromUcs4(U"\U0001F600"), "\xF0\x9F\x98\x80"},
        {QString::fromUcs4(U"\U0010FFFF"), "\xF4\x8F\xBF\xBF"},
        // A surrogate without its partner becomes U+FFFD; the character after it is kept.
        {QString(QChar(0xD83D)) + "x", "\xEF\xBF\xBDx"},
        {QString(QChar(0xDE00)) + QChar(0xD83D), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a" + QString(QChar(0xD83D)), "a\xEF\xBF\xBD"},
        // Runs longer than the buffer, split over several blocks.
        {QString(1500, u'a') + QChar(0xE9) + QString(1500, u'b'),
         std::string(1500, 'a') + "\xC3\xA9" + std::string(1500, 'b')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Written(CTextFileBase::EncodingUtf8, c.text)), Hex(bom + c.expected + "\r\n"))
            << "first unit " << std::hex << c.text.front().unicode();
}

TEST(TextFileWriter, Utf16KeepsSurrogatePairsAsTwoUnits) {
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00, each stored low byte first. Mark, pair and line end make 10 bytes.
    EXPECT_EQ(Hex(Written(CTextFileBase::EncodingUtf16Le, QString::fromUcs4(U"\U0001F600"))),
              Hex(std::string("\xFF\xFE\x3D\xD8\x00\xDE\r\0\n\0", 10)));
}

TEST(TextFileWriter, EmptyWritesAddNothingAndCallsChain) {
    TempDir dir;
    const QString path = dir.file("out.txt");
    {
        TextFileWriter out(path, kCreateWrite, CTextFileBase::EncodingUtf8);
        // The cast gives the null pointer a type, so that the overload for character pointers is
        // chosen.
        out.Write(QString()).Write(u"").Write(static_cast<const char16_t*>(nullptr)).Write(u"ab").Write(QString("c"));
    }
    EXPECT_EQ(FileBytes(path), "\xEF\xBB\xBF"
                               "abc");
}

TEST(TextFileWriter, FullBlockStaysBufferedUntilTheNextByte) {
    TempDir dir;
    const QString path = dir.file("out.txt");
    TextFileWriter out(path, kCreateWrite, CTextFileBase::EncodingUtf8);
    out.Write(QString(1020, u'x')); // with the 3-byte mark: 1023 bytes
    out.Write(u"y");
    // The "y" was byte 1024 and filled the block exactly, yet nothing may be on disk.
    EXPECT_EQ(SizeOnDisk(path), 0);
    // The 1025th byte sends the full block out first.
    out.Write(QString(QChar(0xE9)));
    EXPECT_EQ(SizeOnDisk(path), 1024);
    out.Close();
    EXPECT_FALSE(out.IsOpen());
    // The last character takes two bytes in UTF-8, and Close adds them to the 1024 already
    // written.
    EXPECT_EQ(SizeOnDisk(path), 1026);
    EXPECT_EQ(FileBytes(path), "\xEF\xBB\xBF" + std::string(1020, 'x') + "y\xC3\xA9");
    out.Close(); // a second Close does nothing
}

TEST(TextFileWriter, KeepContentsFlagAppendsWithoutASecondMark) {
    TempDir dir;
    // The mark depends on the content found, not on the flag alone: an empty or absent file gets
    // one, and a file with text does not.
    struct Case {
        const char* before; // nullptr: no file yet
        unsigned flags;
        std::string after;
    } cases[] = {
        {"abc", kCreateWrite | TextFileWriter::modeNoTruncate, "abcdef"},
        {"", kCreateWrite | TextFileWriter::modeNoTruncate,
         "\xEF\xBB\xBF"
         "def"},
        {nullptr, kCreateWrite | TextFileWriter::modeNoTruncate,
         "\xEF\xBB\xBF"
         "def"},
        {"abc", kCreateWrite,
         "\xEF\xBB\xBF"
         "def"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.file(QString("f%1.txt").arg(n++));
        if (c.before) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.before);
        }
        // The temporary writer is destroyed at the end of this statement, so the file is complete
        // when it is read.
        TextFileWriter(path, c.flags, CTextFileBase::EncodingUtf8).Write(u"def");
        EXPECT_EQ(FileBytes(path), c.after) << "case " << n - 1;
    }
}

TEST(TextFileWriter, UnopenableFileLeavesTheWriterClosed) {
    TempDir dir;
    const QString path = dir.file("missing/out.txt");
    TextFileWriter out(path, kCreateWrite, CTextFileBase::EncodingUtf8);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(out.OpenError().isEmpty());
    // Writing to a writer that never opened must be harmless: no exception, and no file.
    out.Write(u"text").WriteNewLine();
    out.Close();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// /dev/full accepts the open and refuses every write with "no space left".
TEST(TextFileWriter, FailedFlushIsRaisedToTheCallerButNeverFromTheDestructor) {
#ifdef _WIN32
    GTEST_SKIP() << "/dev/full is a Linux device, and the Windows stand-in (a locked file) is not enforced by Wine";
#endif
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    {
        TextFileWriter out("/dev/full", kCreateWrite, CTextFileBase::EncodingUtf8);
        ASSERT_TRUE(out.IsOpen());
        // With the mark this makes exactly 1024 bytes, so the block is full but no write has been
        // tried yet.
        out.Write(QString(1021, u'x'));
        EXPECT_THROW(out.Write(u"y"), TextFileError); // the full block goes out first
        // Must not throw, although the write before it did. The Close that follows has to report
        // the error again.
        out.Write(u"z");
        try {
            out.Close();
            ADD_FAILURE() << "Close wrote to a full device without an error";
        } catch (const TextFileError& e) {
            EXPECT_FALSE(e.Reason().isEmpty());
        }
        // Closed even though Close threw.
        EXPECT_FALSE(out.IsOpen());
    }
    // The few bytes fit in the buffer, so the destructor is the first to meet the full device. An
    // exception leaving it would end the program.
    EXPECT_NO_THROW({
        TextFileWriter out("/dev/full", kCreateWrite, CTextFileBase::EncodingUtf8);
        out.Write(u"pending bytes");
    });
}

TEST(TextFileWriter, AnsiFlagsCharactersTheCodecCannotRepresent) {
    TempDir dir;
    const QString path = dir.file("out.txt");
    TextFileWriter out(path, kCreateWrite, CTextFileBase::EncodingAnsi);
    out.Write(u"plain");
    EXPECT_FALSE(out.UsedDefaultChar());
    // Each unrepresentable unit becomes this character: the first write gives "a#b", the second
    // "#".
    out.SetDefaultChar('#');
    out.Write(QString("a") + QChar(0xD800) + "b"); // no codec represents a lone surrogate
    out.Write(QString(QChar(0xDBFF)));
    out.Close();
    EXPECT_TRUE(out.UsedDefaultChar());
    EXPECT_EQ(FileBytes(path), "plaina#b#");
}

} // namespace
