// Deleting the history exchanged with one contact, whole or between two dates.
#include "account_history/HistoryDeletion.h"

#include "platform/JobRunner.h"
#include "store/DatabaseClasses.h"
#include "store/Dates.h"
#include "store/DeletingTransaction.h"
#include "store/FailureWords.h"
#include "store/Statements.h"

#include <QDir>
#include <optional>
#include <sqlite3.h>

namespace {

// Gives db the addresses of the context's flags, so the context must outlive the work done on db.
// Both callers do this before the file is opened.
void Watch(Database& db, JobContext* context) {
    if (context == nullptr)
        return;
    db.StopWhen(&context->StopFlag());
    db.ReportWaitingTo(&context->WaitingFlag());
}

// The order must match the statements' parameters: name, then low, then high. There is one value
// without a range and three with one, so the statement text has to be chosen by the same range.
std::vector<SqlValue> Parameters(const QString& name, const std::optional<DateRange>& range) {
    std::vector<SqlValue> values{SqlValue::Text(name)};
    if (range) {
        values.push_back(SqlValue::Int(range->low));
        values.push_back(SqlValue::Int(range->high));
    }
    return values;
}

// Whether the file says which chats are group chats; where it cannot, every chat named after the contact goes, as
// before: nothing is kept on a guess.
bool GroupChatsKnown(Database& db) {
    // Exactly 3 is required: a count of 2, or no row at all, makes the statements treat group
    // chats as unknown.
    Query q = db.OpenQuery(Statements::kCountGroupChatColumns);
    return !q.AtEnd() && q.ColumnInt(0, 0) == 3;
}

QString NoSuchFile(const QString& path) {
    return QStringLiteral("The database file %1 does not exist any more.").arg(QDir::toNativeSeparators(path));
}

} // namespace

HistoryDeletion DeleteContactHistory(const QString& databasePath, const QString& name,
                                     const std::optional<DateRange>& range, qint64 mostMessages, int busyTimeoutMs,
                                     JobContext* context) {
    HistoryDeletion outcome;
    Database db;
    db.ApplyBusyTimeout(busyTimeoutMs);
    Watch(db, context);
    bool inTransaction = false;
    try {
        BeginDeleting(db, databasePath);
        // Set only once BeginDeleting has returned, so an error from it, such as a missing file,
        // reaches the catch without a rollback.
        inTransaction = true;
        const std::vector<SqlValue> values = Parameters(name, range);
        qint64 deleted = 0;
        const bool groupsKnown = GroupChatsKnown(db);
        for (const QString& sql :
             {Statements::DeleteByPartner(bool(range)), Statements::DeleteByChatname(bool(range), groupsKnown),
              Statements::DeleteByAuthor(bool(range))}) {
            Query q = db.OpenQuery(sql, values);
            // Each deletion finds only what the ones before it left, so a message that matches two
            // of them is counted once: 5, 2 and 1 changes make 8, the figure compared with
            // mostMessages.
            deleted += db.LastChanges();
        }
        // Thrown rather than returned, so that a stop noticed here, before the commit, takes the
        // same path as a database error: rollback, then Cancelled.
        if (context != nullptr && context->Stopped())
            throw DatabaseError(SQLITE_INTERRUPT, u"interrupted");
        // Messages written since the question were not in the count the user agreed to.
        if (mostMessages >= 0 && deleted > mostMessages) {
            RollBackQuietly(db);
            outcome.result = HistoryDeletion::Result::Changed;
            return outcome;
        }
        // A commit that finds readers still holding the file returns SQLITE_BUSY and leaves the transaction open.
        outcome.remains = FinishDeleting(db, databasePath).Sentence();
        outcome.result = HistoryDeletion::Result::Deleted;
        outcome.deleted = deleted;
        if (context != nullptr)
            context->Progress(1, 1);
        return outcome;
    } catch (const DatabaseError& e) {
        if (inTransaction)
            RollBackQuietly(db);
        // The stop flag decides, not the error code: a database error that arrives after a stop
        // request is reported as Cancelled, without a reason.
        if (context != nullptr && context->Stopped()) {
            outcome.result = HistoryDeletion::Result::Cancelled;
        } else {
            outcome.result = HistoryDeletion::Result::Failed;
            outcome.reason = e.IsMissingFile() ? NoSuchFile(databasePath) : FailureWords::Reason(e);
        }
        return outcome;
    }
}

qint64 CountContactHistory(const QString& databasePath, const QString& name, const std::optional<DateRange>& range,
                           QString* reason, int busyTimeoutMs, JobContext* context, qint64* ownInGroupChats) {
    try {
        Database db;
        db.ApplyBusyTimeout(busyTimeoutMs);
        Watch(db, context);
        db.Open(databasePath);
        Query q =
            db.OpenQuery(Statements::CountContactHistory(bool(range), GroupChatsKnown(db)), Parameters(name, range));
        // Written only when the query succeeded; on failure the caller's value stays as it was.
        if (ownInGroupChats)
            *ownInGroupChats = q.AtEnd() ? 0 : q.ColumnInt64(1, 0);
        return q.AtEnd() ? 0 : q.ColumnInt64(0, 0);
    } catch (const DatabaseError& e) {
        if (reason)
            *reason = e.IsMissingFile() ? NoSuchFile(databasePath) : FailureWords::Reason(e);
        return -1;
    }
}
