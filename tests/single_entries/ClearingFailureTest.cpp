// When the journal or WAL cannot be overwritten after the commit, the deletion stands and the outcome says what may
// remain and where; a kill while it is being overwritten leaves the database whole, the deletion made.
#include "account_history/HistoryDeletion.h"
#include "single_entries/MessageDeletion.h"
#include "tests/single_entries/TwoContactsDb.h"
#include "tests/support/JournalFaults.h"
#include "tests/support/KilledChild.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <optional>

namespace {

struct Mode {
    const char* name;
    JournalKind kind;
    const char* file;
};
const Mode kModes[] = {{"rollback journal", JournalKind::Rollback, "-journal"}, {"WAL", JournalKind::Wal, "-wal"}};

// What every database a test opens after a deletion must be: sound, bob's history gone, carol's whole, in the mode
// it had.
void ExpectDeletedAndWhole(const QString& db, JournalKind kind) {
    EXPECT_EQ(QueryInt(db, "select count(*) from pragma_integrity_check where integrity_check = 'ok'"), 1);
    EXPECT_EQ(QueryInt(db, "select count(*) from Messages where author = 'bob'"), 0);
    EXPECT_EQ(QueryInt(db, "select count(*) from Messages where author = 'carol'"), TwoContactsDb::kEach);
    EXPECT_EQ(QueryInt(db, "select count(*) from pragma_journal_mode where journal_mode = 'wal'"),
              kind == JournalKind::Wal ? 1 : 0);
}

TEST(ClearingFailure, DeletionStandsAndTellsWhereTheTextMayRemain) {
#ifdef _WIN32
    GTEST_SKIP() << "databases are opened through the long-path file layer there, not the default one";
#endif
    for (const Mode& mode : kModes) {
        for (const bool history : {true, false}) {
            SCOPED_TRACE(std::string(mode.name) + (history ? ", contact history" : ", selected"));
            TempDir dir;
            TwoContactsDb fixture;
            const QString db = dir.file("main.db");
            ASSERT_NO_FATAL_FAILURE(fixture.Make(dir.file("built.db"), mode.kind, db));
            QString remains;
            {
                JournalFaults faults(JournalFaults::Fault::FailWrite);
                if (history) {
                    const HistoryDeletion outcome = DeleteContactHistory(db, "bob", std::nullopt);
                    EXPECT_EQ(outcome.result, HistoryDeletion::Result::Deleted);
                    remains = outcome.remains;
                } else {
                    const DeletionOutcome outcome =
                        DeleteMessages(db, std::vector<qint64>(fixture.bobIds.begin(), fixture.bobIds.end()), nullptr);
                    EXPECT_EQ(outcome.result, DeletionOutcome::Result::Deleted);
                    remains = outcome.remains;
                }
                EXPECT_TRUE(faults.Struck());
            }
            EXPECT_EQ(remains, QStringLiteral("The deleted messages may still be readable on the disk in %1, which "
                                              "could not be overwritten.")
                                   .arg(QDir::toNativeSeparators(db + mode.file)));
            ExpectDeletedAndWhole(db, mode.kind);
        }
    }
}

// The child side of the next test: a contact's deletion whose clearing is stopped for good after its first write.
TEST(ClearingFailure, ChildClearingUntilKilled) {
    const QString db = qEnvironmentVariable("TALVORO_CLEARING_CHILD_DB");
    if (db.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledWhileClearingLeavesTheDeletionWhole";
    JournalFaults faults(JournalFaults::Fault::HangAfterWrite);
    DeleteContactHistory(db, "bob", std::nullopt);
}

TEST(ClearingFailure, KilledWhileClearingLeavesTheDeletionWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "databases are opened through the long-path file layer there, not the default one";
#endif
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        TempDir dir;
        TwoContactsDb fixture;
        const QString db = dir.file("main.db");
        ASSERT_NO_FATAL_FAILURE(fixture.Make(dir.file("built.db"), mode.kind, db));
        ASSERT_NO_FATAL_FAILURE(KillChildOnceItSays("ClearingFailure.ChildClearingUntilKilled",
                                                    {{"TALVORO_CLEARING_CHILD_DB", db}}, "clearing"));
        ExpectDeletedAndWhole(db, mode.kind);
    }
}

} // namespace
