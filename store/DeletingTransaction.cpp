#include "store/DeletingTransaction.h"

#include "store/CppSQLite3.h"
#include "store/Statements.h"

void BeginDeleting(CppSQLite3DB& db, const QString& path) {
    db.Open(path);
    RunCommand(db, Statements::kSecureDelete);
    RunCommand(db, Statements::kBeginImmediate);
}

void RunCommand(CppSQLite3DB& db, const QString& sql) {
    if (const int code = db.ExecuteCommand(sql); code != 0) {
        const QString text = db.LastErrorMessage();
        throw CppSQLite3Exception(code, reinterpret_cast<const char16_t*>(text.utf16()));
    }
}

void RollBackQuietly(CppSQLite3DB& db) {
    try {
        db.ExecuteCommand(Statements::kRollbackTransaction);
    } catch (const CppSQLite3Exception&) {
        // Closing the connection rolls back too.
    }
}
