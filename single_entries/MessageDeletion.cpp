#include "single_entries/MessageDeletion.h"

#include "platform/JobRunner.h"
#include "store/CppSQLite3.h"
#include "store/Statements.h"

#include <QFileInfo>

namespace {

constexpr size_t kProgressEvery = 1024;

// A command's result code other than 0 fails like a statement that throws.
void Run(CppSQLite3DB& db, const QString& sql) {
    if (const int code = db.ExecuteCommand(sql); code != 0) {
        const QString text = db.LastErrorMessage();
        throw CppSQLite3Exception(code, reinterpret_cast<const char16_t*>(text.utf16()));
    }
}

void RollBack(CppSQLite3DB& db) {
    try {
        db.ExecuteCommand(Statements::kRollbackTransaction);
    } catch (const CppSQLite3Exception&) {
        // SQLite has rolled back already; closing the connection would do it too.
    }
}

} // namespace

DeletionOutcome DeleteMessages(const QString& databasePath, const std::vector<qint64>& ids, JobContext* context,
                               int busyTimeoutMs) {
    DeletionOutcome outcome;
    // Opening would create a missing file.
    if (!QFileInfo(databasePath).isFile()) {
        outcome.errorText = QStringLiteral("%1: no such file").arg(databasePath);
        return outcome;
    }
    const auto stopped = [context] { return context != nullptr && context->Stopped(); };
    CppSQLite3DB db;
    db.ApplyBusyTimeout(busyTimeoutMs);
    if (context != nullptr) {
        db.StopWhen(&context->StopFlag());
        db.ReportWaitingTo(&context->WaitingFlag());
        context->Progress(0, qint64(ids.size()));
    }
    bool inTransaction = false;
    try {
        db.Open(databasePath);
        // Deleted text is overwritten in the file, not only unlinked.
        Run(db, Statements::kSecureDelete);
        // The write lock is taken here: a database the chat client holds costs one wait, before anything is deleted.
        Run(db, Statements::kBeginImmediate);
        inTransaction = true;
        {
            CppSQLite3Statement statement = db.PrepareStatement(Statements::kDeleteById);
            for (size_t index = 0; index < ids.size(); ++index) {
                if (stopped()) {
                    statement.Finalize();
                    RollBack(db);
                    outcome.result = DeletionOutcome::Result::Cancelled;
                    return outcome;
                }
                statement.BindInt64(1, ids[index]);
                // A table rebuilt without its key can hold no row or several under one id: deleting by it would
                // take other messages too, or leave this one in the file.
                if (statement.ExecuteUpdate() != 1) {
                    statement.Finalize();
                    RollBack(db);
                    outcome.result = DeletionOutcome::Result::NotUnique;
                    return outcome;
                }
                if (context != nullptr && (index + 1) % kProgressEvery == 0)
                    context->Progress(qint64(index + 1), qint64(ids.size()));
            }
        }
        if (stopped()) {
            RollBack(db);
            outcome.result = DeletionOutcome::Result::Cancelled;
            return outcome;
        }
        // A commit that finds readers still holding the file waits within the same budget, then fails.
        Run(db, Statements::kCommitTransaction);
        if (context != nullptr)
            context->Progress(qint64(ids.size()), qint64(ids.size()));
        outcome.result = DeletionOutcome::Result::Deleted;
    } catch (const CppSQLite3Exception& e) {
        if (inTransaction)
            RollBack(db);
        // A stop request shows as an interrupted statement or a given-up wait.
        outcome.result = stopped() ? DeletionOutcome::Result::Cancelled : DeletionOutcome::Result::Failed;
        outcome.errorText = e.MessageString();
    }
    return outcome;
}
