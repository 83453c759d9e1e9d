#include "store/DeletingTransaction.h"

#include "store/DatabaseClasses.h"
#include "store/Statements.h"

void BeginDeleting(Database& db, const QString& path) {
    db.Open(path);
    RunCommand(db, Statements::kSecureDelete);
    RunCommand(db, Statements::kBeginImmediate);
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
}
