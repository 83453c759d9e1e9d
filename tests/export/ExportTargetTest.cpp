/*
 * Exports three rows to many kinds of destination and checks the result code, the error text and
 * everything the folder holds afterwards. Each TargetCase prepares its files in a fresh temporary
 * folder and returns the path to export to; Run performs the export with the requested ending, and
 * RunCases compares the folder with the expected names and bytes. Because the whole listing is
 * compared, a stray temporary file fails a case just as wrong content does. The second test runs
 * the same cases in folders that refuse new files.
 */
#include "export/MessageExport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

const std::string kOld = "old content";
// The literal is split after the mark because a hex escape takes every hex digit that follows, so
// "\xBFd" would swallow the "d". Run sets no contact, which is why each line is just date, " - "
// and body.
const std::string kNew = "\xEF\xBB\xBF"
                         "d - m0\r\nd - m1\r\nd - m2\r\n";
constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kReadWrite = kReadOnly | QFile::WriteOwner | QFile::WriteUser;
constexpr QFile::Permissions kFolderReadOnly = kReadOnly | QFile::ExeOwner | QFile::ExeUser;
// Qt works these bits out for whoever runs the process, so they differ between root and an
// ordinary user. The permission check masks them out and compares only what is stored on the file.
constexpr QFile::Permissions kUserBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

void Put(const QString& path, const std::string& bytes, QFile::Permissions permissions = kReadWrite) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    // Set last, because a file already marked read-only could not be opened for writing its
    // content.
    file.setPermissions(permissions);
}

QString Fresh(const QString& dir) {
    return dir + "/out.txt";
}

enum class Ending { Complete, Stopped, Throws };

struct TargetCase {
    const char* what;
    std::function<QString(const QString& dir)> prepare; // makes the files; returns the path exported to
    Ending ending;
    // Not compared for Ending::Throws, where the exception leaves no return value.
    ExportResult result;                    // when it does not throw
    std::map<QString, std::string> after;   // every file of the folder with its bytes; names "link*" must be links
    bool saysWhy = false;                   // errorText explains the result
    // The empty default means the permissions are not checked.
    QFile::Permissions outPermissions = {}; // of out.txt afterwards (the file's own bits), when set
};

// Exports three rows to the prepared path, ending as the case says.
ExportResult Run(const QString& path, Ending ending, QString& error) {
    // For Stopped the flag is already up before the export starts, so the cancelled result does
    // not depend on timing.
    std::atomic<bool> stop{ending == Ending::Stopped};
    ExportWatch watch;
    watch.stop = &stop;
    return WriteExport(
        path, ExportFormatOf(path), 3,
        [&](int i, ExportRow& row) {
            // Thrown on the second row, so one row has already been delivered when the export has
            // to unwind.
            if (ending == Ending::Throws && i == 1)
                throw std::bad_alloc();
            row.dateText = "d";
            row.body = QStringLiteral("m%1").arg(i);
        },
        &error, watch);
}

void RunCases(const std::vector<TargetCase>& cases) {
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString path = c.prepare(dir.path());
        QString error;
        if (c.ending == Ending::Throws) {
            EXPECT_THROW(Run(path, c.ending, error), std::bad_alloc);
        } else {
            EXPECT_EQ(Run(path, c.ending, error), c.result) << error.toStdString();
            EXPECT_EQ(error.isEmpty(), !c.saysWhy) << error.toStdString();
        }
        // A case may have left the folder read-only, and Unix refuses to remove files from such a
        // folder. Write permission comes back here, while TempDir still exists.
        QFile::setPermissions(dir.path(), kFolderReadOnly | QFile::WriteOwner | QFile::WriteUser);

        // Taken from the exported path and not from the temporary folder, since one case exports
        // into a nested folder.
        const QDir folder = QFileInfo(path).dir();
        QStringList expectedNames;
        for (const auto& [name, bytes] : c.after)
            expectedNames << name;
        // Hidden and System bring dot files and dangling links into the listing, so leftovers of
        // those kinds show as well. The map iterates in key order, which matches the sorting by
        // name.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expectedNames);
        for (const auto& [name, bytes] : c.after) {
            // Reading follows links, so a link is expected to show the bytes of its target. The
            // next check makes sure the link itself was not replaced by a plain file.
            EXPECT_EQ(FileBytes(folder.filePath(name)), bytes) << name.toStdString();
            EXPECT_EQ(QFileInfo(folder.filePath(name)).isSymLink(), name.startsWith("link")) << name.toStdString();
        }
#ifndef _WIN32
        // Windows has no group and other bits: what a replaced file keeps there is its ACL and attributes.
        if (c.outPermissions) {
            EXPECT_EQ(QFile::permissions(folder.filePath("out.txt")) & ~kUserBits, c.outPermissions & ~kUserBits);
        }
#endif
    }
}

TEST(ExportTarget, EachKindOfTargetEndsAsExpectedWithNothingLeftBeside) {
    // Builds a prepare function that puts old content with the given permissions at the export
    // path.
    const auto existing = [](QFile::Permissions permissions) {
        return [permissions](const QString& dir) {
            Put(Fresh(dir), kOld, permissions);
            return Fresh(dir);
        };
    };
    RunCases({
        {"new file", Fresh, Ending::Complete, ExportResult::Written, {{"out.txt", kNew}}},
        {"upper-case extension",
         [](const QString& dir) { return dir + "/Report.TXT"; },
         Ending::Complete,
         ExportResult::Written,
         {{"Report.TXT", kNew}}},
        {"existing file keeps who may read it",
         existing(kReadWrite & ~QFile::ReadOther),
         Ending::Complete,
         ExportResult::Written,
         {{"out.txt", kNew}},
         false,
         kReadWrite & ~QFile::ReadOther},
        // Refused even where this user could write it anyway (root): the mark says the file is to be kept.
        {"read-only file",
         existing(kReadOnly),
         Ending::Complete,
         ExportResult::ReadOnly,
         {{"out.txt", kOld}},
         true,
         kReadOnly},
        {"stopped over an existing file",
         existing(kReadWrite),
         Ending::Stopped,
         ExportResult::Cancelled,
         {{"out.txt", kOld}}},
        {"exception from a row over an existing file",
         existing(kReadWrite),
         Ending::Throws,
         ExportResult::Failed,
         {{"out.txt", kOld}}},
        {"exception from a row, no file before", Fresh, Ending::Throws, ExportResult::Failed, {}},
        {"folder deeper than 260 characters",
         [](const QString& dir) {
             // Five levels of 61 characters add 305 to the temporary folder's own path, so the
             // limit is passed wherever that folder lies.
             const QString deep = dir + QString("/" + QString(60, 'd')).repeated(5);
             QDir().mkpath(deep);
             Put(Fresh(deep), kOld);
             return Fresh(deep);
         },
         Ending::Complete,
         ExportResult::Written,
         {{"out.txt", kNew}}},
#ifndef _WIN32 // QFile::link makes a shortcut there, not a link
        {"symbolic link",
         [](const QString& dir) {
             Put(dir + "/real.txt", kOld);
             QFile::link("real.txt", dir + "/link.txt"); // relative, as ln -s makes it
             return dir + "/link.txt";
         },
         Ending::Complete,
         ExportResult::Written,
         {{"link.txt", kNew}, {"real.txt", kNew}}},
        {"symbolic link to a link to a file in another folder",
         [](const QString& dir) {
             // The folder "sub" is not in the listing, which holds files only. The new bytes of
             // real.txt are seen through link1 and link2, and both must still be links.
             QDir(dir).mkdir("sub");
             Put(dir + "/sub/real.txt", kOld);
             QFile::link(dir + "/sub/real.txt", dir + "/link1.txt");
             QFile::link(dir + "/link1.txt", dir + "/link2.txt");
             return dir + "/link2.txt";
         },
         Ending::Complete,
         ExportResult::Written,
         {{"link1.txt", kNew}, {"link2.txt", kNew}}},
#endif
    });
}

// A folder that takes no new file: the file itself is written, since it may be, at the price of the protection.
TEST(ExportTarget, WritableFileInReadOnlyFolderIsWrittenInPlace) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows folder has no read-only mark that refuses new files";
#else
    // Root may create files in a read-only folder, so the fallback under test would not be
    // reached.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
#endif
    const auto inReadOnlyFolder = [](const QString& dir) {
        // The file has to exist before the folder is closed, because afterwards it could not be
        // created.
        Put(Fresh(dir), kOld);
        QFile::setPermissions(dir, kFolderReadOnly);
        return Fresh(dir);
    };
    RunCases({
        {"complete", inReadOnlyFolder, Ending::Complete, ExportResult::Written, {{"out.txt", kNew}}},
        {"stopped: only the mark is written, and the stop says so",
         inReadOnlyFolder,
         Ending::Stopped,
         ExportResult::Cancelled,
         {{"out.txt", "\xEF\xBB\xBF"}},
         true},
        {"no file there yet: nothing can be written",
         [](const QString& dir) {
             QFile::setPermissions(dir, kFolderReadOnly);
             return Fresh(dir);
         },
         Ending::Complete,
         ExportResult::NotOpened,
         {},
         true},
    });
}

} // namespace
