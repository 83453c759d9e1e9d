/*
 * Drives exports through the page's own buttons and checks both the bytes left on disk and the
 * prompts shown on the way. A typical test fills the page with records held in memory, queues the
 * path that the save prompt will answer with, clicks, waits for the export to end and reads the
 * file back. Prompts collect in order in prompts.asked, so its last entry is the page's final word
 * on an export. The failure tests look there for the reason and check that the target or the list
 * is unchanged.
 */
#include "tests/single_entries/PageHarness.h"

#include "store/Dates.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The UTF-8 byte order mark, expected at the start of text, CSV and HTML exports alike.
const QByteArray kBom("\xEF\xBB\xBF");

// Gives an empty array both for an empty file and for one that cannot be opened, so a test that
// needs a file to be absent asks QFile::exists instead.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ExportPage : PageHarness {
    // Four records out of time order. The fourth value picks the contact: 0 leads to alice, -1 to
    // no contact, so exports can be checked with and without a name. This overload hides the one
    // in PageHarness, which then has to be called by its qualified name.
    void Fill() {
        PageHarness::Fill({MessageData{"zebra", 1500000300, 1, 0, -1}, MessageData{"alpha", 1500000100, 2, 0, -1},
                           MessageData{"other", 1500000200, 3, -1, -1}, MessageData{"zulu", 1500000200, 4, -1, -1}},
                          {{0, ContactData{0, "alice", "Alice A"}}});
    }
    // Presses Export All, chooses path and waits for the export to end.
    void ExportAll(const QString& path) {
        // Queued before the click, because the click is what brings up the save prompt that uses
        // it.
        prompts.paths.push_back(path);
        Child<QPushButton>("exportAllButton")->click();
        WaitLoaded();
    }
};

TEST(PageExport, ExportSelectedWithoutSelectionAsksNothing) {
    ExportPage f;
    f.Fill();
    f.Child<QPushButton>("exportSelectedButton")->click();
    // Not even a save prompt: the empty selection is noticed before a path is asked for.
    EXPECT_TRUE(f.prompts.asked.empty());
}

TEST(PageExport, EmptyListAndRejectedNames) {
    ExportPage f;
    const QString txt = f.dir.file("a.txt");
    f.ExportAll(txt);
    // Asserted rather than expected, since the next lines index the first entry.
    ASSERT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(f.prompts.asked[0].kind, ScriptedPrompts::Kind::Save);
    EXPECT_EQ(f.prompts.asked[0].filter, "Text File (*.txt)|*.txt|CSV File (*.csv)|*.csv|HTML File (*.html)|*.html||");
    EXPECT_EQ(f.prompts.asked[0].defaultExtension, ".txt");
    // An export of no rows still creates the file, holding the mark alone.
    EXPECT_EQ(Read(txt), kBom);

    // Any other extension writes nothing, and says so: silence would read as a finished export.
    f.Fill();
    // The second name contains .txt but ends in .bak: only the last extension counts.
    for (const char* name : {"export.xml", "export.txt.bak"}) {
        f.ExportAll(f.dir.file(name));
        EXPECT_FALSE(QFile::exists(f.dir.file(name))) << name;
        EXPECT_EQ(f.prompts.asked.back().text, "Talvoro writes .txt, .csv and .html files. Nothing was exported.");
    }
    // One message for each rejected name, which also shows that the empty export before them
    // raised none.
    EXPECT_EQ(f.MessagesWithCaption("Talvoro"), 2);
}

TEST(PageExport, SortedSearchResultReplacesAnExistingFile) {
    ExportPage f;
    f.Fill();
    const QString path = f.dir.file("found.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the new content, so leftover bytes would show if the old file were
        // overwritten without being cut short.
        old.write(QByteArray(1000, '#'));
    }
    f.Search("z");
    // Column 4 ascending is oldest first: the search leaves zebra (1500000300) and zulu
    // (1500000200), so zulu comes first.
    f.Sort(4, false);
    f.ExportAll(path);
    // Without a contact the name and its separator are dropped from the line; the CSV below keeps
    // both columns and leaves them empty.
    const QByteArray expected = kBom + (FormatMessageDate(1500000200) + " - zulu\r\n").toUtf8() +
                                (FormatMessageDate(1500000300) + " - Alice A - zebra\r\n").toUtf8();
    EXPECT_EQ(Read(path), expected);

    // The selection in the shown order, as CSV.
    f.List()->SetAllSelected(true);
    const QString csv = f.dir.file("selected.csv");
    f.prompts.paths.push_back(csv);
    f.Child<QPushButton>("exportSelectedButton")->click();
    f.WaitLoaded();
    EXPECT_EQ(Read(csv), kBom + QByteArray("Date,Account,DisplayName,Message\r\n") +
                             (FormatMessageDate(1500000200) + ",,,\"zulu\"\r\n").toUtf8() +
                             (FormatMessageDate(1500000300) + ",alice,Alice A,\"zebra\"\r\n").toUtf8());
}

// What the user chose, what the page says, and what the file holds afterwards.
TEST(PageExport, TargetCases) {
    const QByteArray old("old content");
    const QByteArray text = kBom + (FormatMessageDate(1500000100) + " - alpha\r\n").toUtf8();
    // An empty `after` stands for an HTML file, of which only the beginning is compared.
    const struct Case {
        const char* name;
        bool readOnly;
        QString message; // empty: none
        QByteArray after;
    } cases[] = {
        {"Report.CSV", false, "",
         kBom + "Date,Account,DisplayName,Message\r\n" + (FormatMessageDate(1500000100) + ",,,\"alpha\"\r\n").toUtf8()},
        {"Notes.Txt", false, "", text},
        {"page.htm", false, "", QByteArray()}, // HTML; its bytes are the export tests' business
        {"kept.txt", true, "kept.txt is read-only. Nothing was exported.", old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportPage f;
        f.PageHarness::Fill({MessageData{"alpha", 1500000100, 2, 0, -1}});
        const QString path = f.dir.file(c.name);
        if (c.readOnly) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther);
        }
        f.ExportAll(path);
        const int messages = f.MessagesWithCaption("Talvoro");
        EXPECT_EQ(messages, c.message.isEmpty() ? 0 : 1);
        // Without a message the last prompt is the save prompt, whose text is not what this case
        // describes.
        if (messages > 0) {
            EXPECT_EQ(f.prompts.asked.back().text, c.message);
        }
        if (c.after.isEmpty()) {
            EXPECT_TRUE(Read(path).startsWith(kBom + "<html>"));
        } else {
            EXPECT_EQ(Read(path), c.after);
        }
        // The target is the only file in the directory, hidden ones included, so no temporary file
        // stays behind after success or refusal.
        EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.name});
        // Windows refuses to delete a read-only file, so write permission is given back before the
        // fixture and its directory go.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(PageExport, FailedWriteIsReported) {
#ifdef _WIN32
    GTEST_SKIP() << "/dev/full is a Linux device, and the Windows stand-in (a locked file) is not enforced by Wine";
#endif
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    ExportPage f;
    f.Fill();
    // A .csv name for the full device: it opens, and every write fails.
    const QString path = f.dir.file("full.csv");
    // The link supplies an accepted extension; the device's own name has none and would be turned
    // down before any write.
    ASSERT_TRUE(QFile::link("/dev/full", path));
    f.ExportAll(path);
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_TRUE(f.prompts.asked.back().text.startsWith("The export failed."));
    EXPECT_EQ(f.Rows(), 4); // the page stays as it was
}

TEST(PageExport, FileThatCannotBeOpenedIsReported) {
    ExportPage f;
    f.Fill();
    // The directory "gone" is never created, so the extension passes and opening the file is what
    // fails.
    const QString path = f.dir.file("gone/export.txt");
    f.ExportAll(path);
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_TRUE(f.prompts.asked.back().text.startsWith("The export failed.\n"));
    // The prefix alone would also match a message with nothing after the line break.
    EXPECT_GT(f.prompts.asked.back().text.size(), QString("The export failed.\n").size()) << "with the reason";
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(f.Rows(), 4);
}

#ifdef _WIN32
// What a Windows user meets instead of a full disk: the file is open in a program that shares it with no one (a
// spreadsheet showing the last export). The export fails, says so, and the held file keeps its bytes.
TEST(PageExport, FileHeldOpenByAnotherProgramIsReported) {
    ExportPage f;
    f.Fill();
    const QString path = f.dir.file("held.csv");
    // A share mode of 0 refuses every other open of the file while this handle lives. The cast
    // works because wchar_t is 16 bits wide on Windows, like QString's units.
    HANDLE held = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(held, "kept", 4, &written, nullptr));
    f.ExportAll(path);
    // Closed before the file is read back, as the handle would shut out the test's own Read too.
    CloseHandle(held);
    ASSERT_EQ(f.MessagesWithCaption("Talvoro"), 1);
    EXPECT_TRUE(f.prompts.asked.back().text.startsWith("The export failed."));
    EXPECT_EQ(Read(path), "kept");
    EXPECT_EQ(f.Rows(), 4);
}
#endif

} // namespace
