/*
 * Checks the exported bytes for text, CSV and HTML, the choice of format from the file name, and
 * what is left on disk when an export is refused, stopped or fails. Rows reach WriteExport through
 * a callback that fills one ExportRow per index. Most content tests go through Exported, which
 * writes to a temporary folder and returns the bytes, and they build their expectation from the
 * fixed parts below plus the rows. The later tests call WriteExport directly to watch the
 * callback, the stop flag and the error text.
 */
#include "export/MessageExport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kCsvHeader = "Date,Account,DisplayName,Message\r\n";
const std::string kHtmlFirst =
    "<html><head><title>Skype Messages</title></head>\t\t\t  <body>\t\t\t  <table border=\"1\" "
    "cellpadding=\"5\"><tr bgcolor=\"E0E0E0\">\t\t\t  <th>Date\t\t\t  <th>Display "
    "Name\t\t\t  <th>Message";
const std::string kHtmlLast = "</table>\t\t\t  </body></html>\r\n";
const std::string kCell = "<td bgcolor=#FFFFFF nowrap>";

// The true marks the row as having a contact. Without it the name fields are left out or empty,
// which differs from a contact whose display name is empty.
ExportRow Row(const QString& date, const QString& name, const QString& displayName, const QString& body) {
    return ExportRow{date, true, name, displayName, body};
}

// Exports rows to a file named "out.<extension>" and returns its bytes.
std::string Exported(const QString& extension, const std::vector<ExportRow>& rows) {
    // The folder lives only as long as this call, so the bytes are read before returning. Failures
    // use EXPECT because ASSERT cannot return from a function with a result.
    TempDir dir;
    const QString path = dir.file("out." + extension);
    QString error;
    const ExportResult result = WriteExport(
        path, ExportFormatOf(path), int(rows.size()), [&](int i, ExportRow& row) { row = rows[size_t(i)]; }, &error);
    EXPECT_EQ(result, ExportResult::Written) << error.toStdString();
    return FileBytes(path);
}

TEST(MessageExport, FormatIsChosenByTheExtensionInAnyCase) {
    // Only the part after the last dot of the file name counts: "a.csv.txt" is text, while in
    // "a.txt/b" the dot belongs to a folder. "txt" without a dot and "a.txt." with nothing after
    // it have no format.
    const std::pair<const char*, ExportFormat> cases[] = {
        {"/tmp/a.txt", ExportFormat::Text},     {"/tmp/a.csv", ExportFormat::Csv},
        {"/tmp/a.html", ExportFormat::Html},    {"/tmp/a.htm", ExportFormat::Html},
        {"/tmp/a.csv.txt", ExportFormat::Text}, {"/tmp/export.TXT", ExportFormat::Text},
        {"/tmp/Report.CSV", ExportFormat::Csv}, {"/tmp/a.Html", ExportFormat::Html},
        {"/tmp/a.HTM", ExportFormat::Html},     {"/tmp/txt", ExportFormat::None},
        {"/tmp/a.txt/b", ExportFormat::None},   {"/tmp/a.txt.", ExportFormat::None},
        {"/tmp/a.tx", ExportFormat::None},      {"/tmp/a.xhtml", ExportFormat::None},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(ExportFormatOf(path), format) << path;
}

// A row with a contact whose body holds a quote, a line break and a character outside the BMP, and a row without
// a contact whose body looks like markup. The second row's callback fills in only date and body: nothing of the first
// row may leak into it.
TEST(MessageExport, EachFormatByteForByte) {
    // Guards the long literal, whose runs of tabs are easy to alter unnoticed while editing. A
    // changed length stops the test here instead of as a long byte mismatch.
    ASSERT_EQ(kHtmlFirst.size(), 169u);
    const ExportRow withContact =
        Row("01.02.2020 10:11:12", "alice", "Alice A", QString::fromUtf8("He said \"hi\"\r\nbye 😀"));
    const std::string body = "He said \"hi\"\r\nbye \xF0\x9F\x98\x80";
    const std::string htmlBody = "He said &quot;hi&quot;<br>bye \xF0\x9F\x98\x80";
    // The row without a contact looks different in each format. Text drops the name together with
    // its separator, CSV keeps two empty fields so the columns stay aligned, and HTML puts
    // "&nbsp;" in the cell. The CSV body is quoted in both rows, even where nothing in it needs
    // quoting.
    const struct Case {
        const char* extension;
        std::string expected;
    } cases[] = {
        {"txt", kBom + "01.02.2020 10:11:12 - Alice A - " + body + "\r\n" + "03.04.2021 - <b>plain</b>\r\n"},
        {"csv", kBom + kCsvHeader +
                    "01.02.2020 10:11:12,alice,Alice A,\"He said \"\"hi\"\"\r\nbye \xF0\x9F\x98\x80\"\r\n" +
                    "03.04.2021,,,\"<b>plain</b>\"\r\n"},
        {"html", kBom + kHtmlFirst + "\r\n" + "<tr>" + kCell + "01.02.2020 10:11:12</td>" + kCell + "Alice A</td>" +
                     kCell + htmlBody + "</td>\r\n</tr>\r\n" + "<tr>" + kCell + "03.04.2021</td>" + kCell +
                     "&nbsp;</td>" + kCell + "&lt;b&gt;plain&lt;/b&gt;</td>\r\n</tr>\r\n" + kHtmlLast},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.file(QString("out.") + c.extension);
        const ExportResult result = WriteExport(
            path, ExportFormatOf(path), 2,
            [&](int i, ExportRow& row) {
                if (i == 0) {
                    row = withContact;
                } else {
                    row.dateText = "03.04.2021";
                    row.body = "<b>plain</b>";
                }
            },
            nullptr);
        EXPECT_EQ(result, ExportResult::Written);
        EXPECT_EQ(FileBytes(path), c.expected) << c.extension;
    }
}

// With a count of zero the mark and the fixed lines are still written, and the HTML page is still
// closed.
TEST(MessageExport, EmptyExportHoldsOnlyTheFixedLines) {
    EXPECT_EQ(Exported("txt", {}), kBom);
    EXPECT_EQ(Exported("csv", {}), kBom + kCsvHeader);
    EXPECT_EQ(Exported("html", {}), kBom + kHtmlFirst + "\r\n" + kHtmlLast);
}

// Names and dates that would break the row apart are protected; ordinary ones above stay bare.
TEST(MessageExport, PlainFieldsAreQuotedOrEscapedWhereTheyWouldBreakTheFormat) {
    // A CSV field gets quotes when it holds a comma, a quote or a line break, and inner quotes are
    // doubled: o"neil becomes "o""neil", while d and bob stay bare. The body is quoted even when
    // empty. In text, an empty display name leaves both separators, giving "d -  - b" with two
    // spaces in the middle.
    const struct Case {
        const char* extension;
        ExportRow row;
        std::string expectedRows;
    } cases[] = {
        {"csv", Row("5 Jan, 2020", "o\"neil", "Smith, John", "x"),
         "\"5 Jan, 2020\",\"o\"\"neil\",\"Smith, John\",\"x\"\r\n"},
        {"csv", Row("d", "bob", "two\r\nlines", ""), "d,bob,\"two\r\nlines\",\"\"\r\n"},
        {"html", Row("1 < 2 & \"3\"", "eve", "<script>alert(1)</script>", "x"),
         "<tr>" + kCell + "1 &lt; 2 &amp; &quot;3&quot;</td>" + kCell + "&lt;script&gt;alert(1)&lt;/script&gt;</td>" +
             kCell + "x</td>\r\n</tr>\r\n"},
        // A present contact without a display name: an empty cell, not "&nbsp;".
        {"html", Row("d", "bob", "", "b"), "<tr>" + kCell + "d</td>" + kCell + "</td>" + kCell + "b</td>\r\n</tr>\r\n"},
        {"txt", Row("d", "bob", "", "b"), "d -  - b\r\n"},
    };
    for (const Case& c : cases) {
        // The extension is turned into a std::string first, since comparing two const char
        // pointers would compare addresses and not text.
        const std::string prefix = std::string(c.extension) == "csv"    ? kBom + kCsvHeader
                                   : std::string(c.extension) == "html" ? kBom + kHtmlFirst + "\r\n"
                                                                        : kBom;
        const std::string suffix = std::string(c.extension) == "html" ? kHtmlLast : "";
        EXPECT_EQ(Exported(c.extension, {c.row}), prefix + c.expectedRows + suffix) << c.expectedRows;
    }
}

// Whatever a message says, it shows in the page as text: nothing in it becomes markup, and each line break shows.
TEST(MessageExport, HtmlBodyIsTextWithItsLineBreaks) {
    // CR LF counts as one break, and a lone CR or LF as one each. In "4\n\r5" the order is
    // reversed, so it gives two breaks. An "&amp;" already in the message becomes "&amp;amp;", so
    // the page shows exactly what was typed.
    const struct Case {
        QString body;
        std::string cell;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
        {"a&b \"q\" &amp;", "a&amp;b &quot;q&quot; &amp;amp;"},
        {"1\r\n2\n3\r4\n\r5\r\n", "1<br>2<br>3<br>4<br><br>5<br>"},
        {"\r", "<br>"},
    };
    for (const Case& c : cases) {
        const std::string bytes = Exported("html", {Row("d", "eve", "Eve", c.body)});
        EXPECT_EQ(bytes, kBom + kHtmlFirst + "\r\n<tr>" + kCell + "d</td>" + kCell + "Eve</td>" + kCell + c.cell +
                             "</td>\r\n</tr>\r\n" + kHtmlLast)
            << c.cell;
    }
}

TEST(MessageExport, NoFileForAnUnknownExtensionOrAnUnopenablePath) {
    TempDir dir;
    // Fails the test if a row is requested, so a refusal has to come before any row is fetched.
    const auto neverCalled = [](int, ExportRow&) { ADD_FAILURE() << "a row was asked for"; };
    for (const char* name : {"export.xml", "export.txt.bak", "noextension"}) {
        const QString path = dir.file(name);
        QString error;
        EXPECT_EQ(WriteExport(path, ExportFormatOf(path), 1, neverCalled, &error), ExportResult::NoFormat) << name;
        EXPECT_FALSE(QFileInfo::exists(path)) << name;
    }
    QString error;
    const QString missing = dir.file("missing/out.txt");
    // The format is passed explicitly, so only the absent folder can cause the refusal. The export
    // must not create that folder either.
    EXPECT_EQ(WriteExport(missing, ExportFormat::Text, 1, neverCalled, &error), ExportResult::NotOpened);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(MessageExport, ExistingFileIsReplacedWhole) {
    TempDir dir;
    const QString path = dir.file("old.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Far longer than the 17 bytes of the new export, so a file overwritten without being
        // shortened would show a tail of "o".
        old.write(QByteArray(5000, 'o'));
    }
    const ExportRow row = Row("d", "bob", "Bob", "hi");
    EXPECT_EQ(WriteExport(
                  path, ExportFormat::Text, 1, [&](int, ExportRow& r) { r = row; }, nullptr),
              ExportResult::Written);
    EXPECT_EQ(FileBytes(path), kBom + "d - Bob - hi\r\n");
}

// Stopped half-way, or failing, an export leaves the folder as it was: no partial file, an existing one untouched.
TEST(MessageExport, StoppedExportLeavesNoPartialFileAndTheOldOneWhole) {
    TempDir dir;
    const QString existing = dir.file("old.csv");
    {
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    // The same stop is tried over an existing file and over a new name. After both passes the
    // folder may hold only old.csv.
    for (const QString& path : {existing, dir.file("new.csv")}) {
        std::atomic<bool> stop{false};
        ExportWatch watch;
        watch.stop = &stop;
        int reported = 0;
        // Keeps the last reported number. The stop is raised at row 5000, so a report of at least
        // 4096 must have arrived by the time the export returns.
        watch.progress = [&](int written) { reported = written; };
        const ExportResult result = WriteExport(
            path, ExportFormat::Csv, 100000,
            [&](int i, ExportRow& row) {
                row.body = QStringLiteral("message %1").arg(i);
                if (i == 5000)
                    stop = true;
            },
            nullptr, watch);
        EXPECT_EQ(result, ExportResult::Cancelled);
        EXPECT_GE(reported, 4096);
        // Hidden files are listed too, so a temporary file with a leading dot would also be
        // noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.csv"});
    }
    EXPECT_EQ(FileBytes(existing), "kept");
}

// /dev/full opens and refuses every write: the failure comes back with its reason, whether it hits while rows
// are still written or only at the final flush.
TEST(MessageExport, WriteFailureIsReportedWithItsReason) {
#ifdef _WIN32
    GTEST_SKIP() << "/dev/full is a Linux device, and the Windows stand-in (a locked file) is not enforced by Wine";
#endif
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    // With no rows there is only the mark and the header, so the error can surface only when they
    // are flushed at the end. With 100000 rows it comes while rows are being written.
    for (const int count : {0, 100000}) {
        int asked = 0;
        QString error;
        const ExportResult result = WriteExport(
            "/dev/full", ExportFormat::Csv, count,
            [&](int, ExportRow& row) {
                ++asked;
                row.body = "a message long enough to fill the buffer soon";
            },
            &error);
        EXPECT_EQ(result, ExportResult::Failed) << count;
        EXPECT_FALSE(error.isEmpty()) << count;
        // Each row takes 52 bytes: three commas, two quotes, 45 characters and CR LF. Fewer than
        // 100 rows therefore means the export gave up within about 5 KB and did not run through
        // all 100000.
        EXPECT_LT(asked, 100) << "rows were still asked for after the failure";
    }
}

} // namespace
