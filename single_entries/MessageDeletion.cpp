#include "single_entries/MessageDeletion.h"

#include "platform/JobRunner.h"
#include "store/DatabaseClasses.h"
#include "store/DeletingTransaction.h"
#include "store/Statements.h"

namespace {

constexpr size_t kProgressEvery = 1024;

} // namespace

DeletionOutcome DeleteMessages(const QString& databasePath, const std::vector<qint64>& ids, JobContext* context,
                               int busyTimeoutMs) {
    DeletionOutcome outcome;
    const auto stopped = [context] { return context != nullptr && context->Stopped(); };
    Database db;
    db.ApplyBusyTimeout(busyTimeoutMs);
    if (context != nullptr) {
        db.StopWhen(&context->StopFlag());
        db.ReportWaitingTo(&context->WaitingFlag());
        context->Progress(0, qint64(ids.size()));
    }
    bool inTransaction = false;
    try {
        BeginDeleting(db, databasePath);
        inTransaction = true;
        {
            Statement statement = db.PrepareStatement(Statements::kDeleteById);
            for (size_t index = 0; index < ids.size(); ++index) {
                if (stopped()) {
                    statement.Finalize();
                    RollBackQuietly(db);
                    outcome.result = DeletionOutcome::Result::Cancelled;
                    return outcome;
                }
                statement.BindInt64(1, ids[index]);
                // A table rebuilt without its key can hold no row or several under one id: deleting by it would
                // take other messages too, or leave this one in the file.
                if (statement.ExecuteUpdate() != 1) {
                    statement.Finalize();
                    RollBackQuietly(db);
                    outcome.result = DeletionOutcome::Result::NotUnique;
                    return outcome;
                }
                if (context != nullptr && (index + 1) % kProgressEvery == 0)
                    context->Progress(qint64(index + 1), qint64(ids.size()));
            }
        }
        if (stopped()) {
            RollBackQuietly(db);
            outcome.result = DeletionOutcome::Result::Cancelled;
            return outcome;
        }
        // A commit that finds readers still holding the file waits within the same budget, then fails.
        outcome.remains = FinishDeleting(db, databasePath).Sentence();
        if (context != nullptr)
            context->Progress(qint64(ids.size()), qint64(ids.size()));
        outcome.result = DeletionOutcome::Result::Deleted;
    } catch (const DatabaseError& e) {
        if (inTransaction)
            RollBackQuietly(db);
        // A stop request shows as an interrupted statement or a given-up wait.
        outcome.result = stopped() ? DeletionOutcome::Result::Cancelled : DeletionOutcome::Result::Failed;
        outcome.errorText = e.MessageFor(databasePath);
        outcome.errorCode = e.Code();
    }
    return outcome;
}
