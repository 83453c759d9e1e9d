// After a deletion from main.db, none of the deleted messages' text is left on a real disk: not in the database
// file, not in its rollback journal or WAL, live or freed. Both deletions, in both kinds of journal.
#include "account_history/HistoryDeletion.h"
#include "single_entries/MessageDeletion.h"
#include "tests/single_entries/TwoContactsDb.h"
#include "tests/support/TempDir.h"

#include <optional>

namespace {

enum class Deletion { ContactHistory, Selected };

struct DiskCase {
    const char* name;
    JournalKind kind;
    Deletion deletion;
};

TEST(DeletedTextOnDisk, NoDeletedMessageIsLeftInTheRawImage) {
    const DiskCase cases[] = {
        {"contact history, rollback journal", JournalKind::Rollback, Deletion::ContactHistory},
        {"contact history, WAL", JournalKind::Wal, Deletion::ContactHistory},
        {"selected, rollback journal", JournalKind::Rollback, Deletion::Selected},
        {"selected, WAL", JournalKind::Wal, Deletion::Selected},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        auto disk = ScratchDisk::Mount(&why);
        if (!disk)
            GTEST_SKIP() << "no scratch disk: " << why.toStdString();
        TempDir dir;
        TwoContactsDb fixture;
        const QString db = disk->File("main.db");
        ASSERT_NO_FATAL_FAILURE(fixture.Make(dir.file("main.db"), c.kind, db));

        if (c.deletion == Deletion::ContactHistory) {
            const HistoryDeletion outcome = DeleteContactHistory(db, "bob", std::nullopt);
            ASSERT_EQ(outcome.result, HistoryDeletion::Result::Deleted) << outcome.reason.toStdString();
            EXPECT_EQ(outcome.remains, QString());
        } else {
            const DeletionOutcome outcome =
                DeleteMessages(db, std::vector<qint64>(fixture.bobIds.begin(), fixture.bobIds.end()), nullptr);
            ASSERT_EQ(outcome.result, DeletionOutcome::Result::Deleted) << outcome.errorText.toStdString();
            EXPECT_EQ(outcome.remains, QString());
        }
        EXPECT_EQ(CountMessages(db), TwoContactsDb::kEach);
        // The journal is removed; a WAL may stay, empty, for the next connection.
        EXPECT_FALSE(QFileInfo::exists(db + "-journal"));
        EXPECT_EQ(QFileInfo(db + "-wal").size(), 0);
        // A WAL database stays one.
        EXPECT_EQ(QueryInt(db, "select count(*) from pragma_journal_mode where journal_mode = 'wal'"),
                  c.kind == JournalKind::Wal ? 1 : 0);

        const QByteArray image = disk->RawImage();
        ASSERT_FALSE(image.isEmpty());
        EXPECT_EQ(FoundIn(image, fixture.bobTexts), std::vector<std::string>());
        // The search finds what is there.
        EXPECT_EQ(FoundIn(image, fixture.carolTexts).size(), fixture.carolTexts.size());
    }
}

} // namespace
