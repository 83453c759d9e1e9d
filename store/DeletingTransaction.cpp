#include "store/DeletingTransaction.h"

#include "store/DatabaseClasses.h"
#include "store/Statements.h"

void BeginDeleting(Database& db, const QString& path) {
    db.Open(path);
    RunCommand(db, Statements::kSecureDelete);
    RunCommand(db, Statements::kTempInMemory);
    RunCommand(db, Statements::kSyncFull);
    // Before the first read: a WAL database is then opened with the exclusive lock and no shared memory.
    RunCommand(db, Statements::kKeepLock);
    // Setting PERSIST on a WAL database would take it out of WAL mode for good.
    if (!InWalMode(db))
        RunCommand(db, Statements::kPersistJournal);
    RunCommand(db, Statements::kBeginImmediate);
}

JournalClearing FinishDeleting(Database& db, const QString& path) {
    RunCommand(db, Statements::kCommitTransaction);
    JournalClearing clearing = ClearJournal(db, path);
    try {
        db.Close();
    } catch (const DatabaseError&) {
        // A statement still open keeps the connection until its destruction; the journal is dealt with already.
    }
    return clearing;
}

void RunCommand(Database& db, const QString& sql) {
    if (const int code = db.ExecuteCommand(sql); code != 0) {
        const QString text = db.LastErrorMessage();
        throw DatabaseError(code, reinterpret_cast<const char16_t*>(text.utf16()));
    }
}

void RollBackQuietly(Database& db) {
    try {
        db.ExecuteCommand(Statements::kRollbackTransaction);
    } catch (const DatabaseError&) {
        // Closing the connection rolls back too.
    }
    ClearRolledBackJournal(db);
}
