#include "archive/ExportCleaning.h"
#include "archive/ExportFile.h"
#include "archive/ExportHistory.h"
#include "archive/ExportReading.h"
#include "tests/archive/TarMembers.h"
#include "tests/support/FileBytes.h"
#include "tests/support/KilledChild.h"
#include "tests/support/TempDir.h"
#include "tools/SampleExport.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A sample export with awkward values, written and read as the page reads it.
struct ExportFixture {
    TempDir dir;
    QString path;
    QByteArray original;
    std::string json; // messages.json as written
    ChatExport contents;

    explicit ExportFixture(const QString& name, int messages = 600) : path(dir.file(name)) {
        SampleExportOptions options;
        options.path = path;
        options.messages = messages;
        options.contacts = 12;
        options.seed = 5;
        options.hostile = true;
        if (name.endsWith(".json")) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(SampleExportJson(options));
        } else {
            WriteSampleExport(options);
        }
        original = FileContent(path);
        json = ReadExportJson(path).json;
        ExportParse parse = ReadChatExport(path);
        EXPECT_EQ(parse.result, ExportParse::Result::Read) << parse.error.toStdString();
        contents = std::move(parse.contents);
    }
    // The first person with a one-to-one conversation.
    QString Partner() const {
        for (const ExportConversation& conversation : contents.conversations)
            if (conversation.partner >= 0)
                return contents.contacts[size_t(conversation.partner)].name;
        return QString();
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// The JSON text of each message of an export not flagged, in file order.
std::vector<std::string> Values(const std::string& json, const ChatExport& contents, const std::vector<bool>& left) {
    std::vector<std::string> values;
    for (size_t i = 0; i < contents.messages.size(); ++i)
        if (!contents.messages[i].gone && !left[i])
            values.push_back(json.substr(size_t(contents.messages[i].begin),
                                         size_t(contents.messages[i].end - contents.messages[i].begin)));
    return values;
}

// A contact's whole history, the same between two dates, and chosen messages: the file then holds exactly the other
// messages, byte for byte, every other member as it was, nothing beside it, and the old bytes are overwritten.
TEST(ChatExportCleaning, RemovesExactlyTheChosenMessages) {
    for (const char* name : {"export.tar", "export.tar.gz", "messages.json"}) {
        for (const char* kind : {"contact", "between", "chosen"}) {
            SCOPED_TRACE(std::string(name) + " " + kind);
            ExportFixture f(QString::fromLatin1(name));
            std::vector<bool> removed;
            if (kind == std::string("chosen")) {
                std::vector<qint64> indices;
                for (qint64 i = 3; i < qint64(f.contents.messages.size()); i += 7)
                    indices.push_back(i);
                removed = MessagesAt(f.contents, indices);
            } else {
                std::optional<std::pair<qint64, qint64>> between;
                if (kind == std::string("between")) {
                    std::vector<qint64> times;
                    for (const ExportMessage& message : f.contents.messages)
                        if (message.hasTime)
                            times.push_back(message.time);
                    std::sort(times.begin(), times.end());
                    between = std::pair(times[times.size() / 4], times[times.size() * 3 / 4]);
                }
                removed = HistoryOf(f.contents, f.Partner(), between);
            }
            const qint64 count = CountOf(removed);
            ASSERT_GT(count, 0);
            ASSERT_LT(count, qint64(f.contents.messages.size()));
#ifndef _WIN32
            // The old file, still open here once it has lost its name.
            QFile old(f.path);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
#endif
            const ExportCleaning cleaning = CleanChatExport(f.path, f.contents, removed);
            ASSERT_EQ(cleaning.result, ExportCleaning::Result::Cleaned) << cleaning.error.toStdString();
            EXPECT_EQ(cleaning.removed, count);
            EXPECT_EQ(f.Files(), QStringList{QString::fromLatin1(name)});

            const std::string now = ReadExportJson(f.path).json;
            ExportParse reread = ReadChatExport(f.path);
            ASSERT_EQ(reread.result, ExportParse::Result::Read) << reread.error.toStdString();
            EXPECT_EQ(Values(now, reread.contents, std::vector<bool>(reread.contents.messages.size(), false)),
                      Values(f.json, f.contents, removed));
            EXPECT_EQ(reread.contents.conversations.size(), f.contents.conversations.size());
            // What the cleaning says the file holds is what it holds.
            ASSERT_TRUE(cleaning.contents);
            EXPECT_EQ(cleaning.contents->jsonFingerprint, reread.contents.jsonFingerprint);
            EXPECT_EQ(Values(now, *cleaning.contents, std::vector<bool>(f.contents.messages.size(), false)),
                      Values(f.json, f.contents, removed));
            if (!QString::fromLatin1(name).endsWith(".json")) {
                // Every other member as it was, in order: compared with a copy of the old file.
                TempDir elsewhere;
                QFile copy(elsewhere.file(QString::fromLatin1(name)));
                ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
                copy.write(f.original);
                copy.close();
                std::vector<Member> expected = Members(copy.fileName());
                const std::vector<Member> got = Members(f.path);
                ASSERT_EQ(got.size(), expected.size());
                for (size_t m = 0; m < got.size(); ++m) {
                    if (got[m].name == "messages.json") {
                        expected[m].bytes = QByteArray::fromStdString(now);
                        expected[m].size = qint64(now.size());
                    }
                    EXPECT_TRUE(got[m] == expected[m]) << got[m].name;
                }
            }
#ifndef _WIN32
            const QByteArray left = old.readAll();
            EXPECT_EQ(left.size(), f.original.size());
            EXPECT_EQ(left.count('\0'), left.size());
#endif
        }
    }
}

// A stop while the file is read or while the new one is written, a file changed since it was read, one cut short
// and one marked read-only: each leaves the file byte for byte as it was, and nothing beside it.
TEST(ChatExportCleaning, LeavesTheFileAsItWasWhenItCannotFinish) {
    for (const double stopAt : {0.2, 0.7}) {
        SCOPED_TRACE(stopAt);
        ExportFixture f(QStringLiteral("export.tar.gz"));
        std::atomic<bool> stop{false};
        const ExportCleaning cleaning =
            CleanChatExport(f.path, f.contents, HistoryOf(f.contents, f.Partner(), std::nullopt), &stop,
                            [&](qint64 done, qint64 total) {
                                if (done >= qint64(stopAt * double(total)))
                                    stop = true;
                            });
        EXPECT_EQ(cleaning.result, ExportCleaning::Result::Stopped);
        EXPECT_EQ(FileContent(f.path), f.original);
        EXPECT_EQ(f.Files(), QStringList{"export.tar.gz"});
    }

    ExportFixture f(QStringLiteral("export.tar"));
    const std::vector<bool> removed = HistoryOf(f.contents, f.Partner(), std::nullopt);
    const auto unchanged = [&](ExportCleaning::Result expected, const QByteArray& bytes) {
        const ExportCleaning cleaning = CleanChatExport(f.path, f.contents, removed);
        EXPECT_EQ(cleaning.result, expected) << cleaning.error.toStdString();
        if (expected == ExportCleaning::Result::Failed) {
            EXPECT_FALSE(cleaning.error.isEmpty());
        }
        EXPECT_EQ(FileContent(f.path), bytes);
        EXPECT_EQ(f.Files(), QStringList{"export.tar"});
    };
    // Another export in its place: what was chosen may be other messages there.
    SampleExportOptions other;
    other.path = f.path;
    other.messages = 600;
    other.seed = 6;
    WriteSampleExport(other);
    unchanged(ExportCleaning::Result::Changed, FileContent(f.path));
    {
        QFile file(f.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.original.left(f.original.size() / 2));
    }
    unchanged(ExportCleaning::Result::Failed, f.original.left(f.original.size() / 2));
    {
        QFile file(f.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.original);
    }
    const QFile::Permissions permissions = QFile::permissions(f.path);
    ASSERT_TRUE(QFile::setPermissions(f.path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup));
    unchanged(ExportCleaning::Result::ReadOnly, f.original);
    QFile::setPermissions(f.path, permissions);
}

const char* const kChildEnv = "TALVORO_CLEANING_CHILD";

// The child side of the next test: cleans the export named in the environment and, once the given share of the work
// is done, tells its parent and waits there to be killed.
TEST(ChatExportCleaning, ChildCleaningUntilKilled) {
    const QString path = qEnvironmentVariable(kChildEnv);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledAtAnyMomentLeavesOldOrNew";
    const double at = qEnvironmentVariable("TALVORO_CLEANING_AT").toDouble();
    ExportParse parse = ReadChatExport(path);
    ASSERT_EQ(parse.result, ExportParse::Result::Read);
    QString partner;
    for (const ExportConversation& conversation : parse.contents.conversations)
        if (conversation.partner >= 0 && partner.isEmpty())
            partner = parse.contents.contacts[size_t(conversation.partner)].name;
    CleanChatExport(path, parse.contents, HistoryOf(parse.contents, partner, std::nullopt), nullptr,
                    [at](qint64 done, qint64 total) {
                        if (done < qint64(at * double(total)))
                            return;
                        std::printf("cleaning held\n");
                        std::fflush(stdout);
                        for (;;)
                            std::this_thread::sleep_for(std::chrono::seconds(1));
                    });
}

// A process killed while reading, while writing, or once the new file has taken the name: the file is the old
// export or the new one, whole.
TEST(ChatExportCleaning, KilledAtAnyMomentLeavesOldOrNew) {
    for (const double at : {0.3, 0.6, 0.95, 1.0}) {
        SCOPED_TRACE(at);
        ExportFixture f(QStringLiteral("export.tar.gz"), 3000);
        const std::vector<std::string> expected =
            Values(f.json, f.contents, HistoryOf(f.contents, f.Partner(), std::nullopt));
        ASSERT_NO_FATAL_FAILURE(KillChildOnceItSays("ChatExportCleaning.ChildCleaningUntilKilled",
                                                    {{kChildEnv, f.path}, {"TALVORO_CLEANING_AT", QString::number(at)}},
                                                    "cleaning held"));

        if (FileContent(f.path) == f.original) {
            EXPECT_LT(at, 1.0) << "the new file had taken the name";
            continue;
        }
        const std::string now = ReadExportJson(f.path).json;
        ExportParse reread = ReadChatExport(f.path);
        ASSERT_EQ(reread.result, ExportParse::Result::Read) << reread.error.toStdString();
        EXPECT_EQ(Values(now, reread.contents, std::vector<bool>(reread.contents.messages.size(), false)), expected);
    }
}

} // namespace
