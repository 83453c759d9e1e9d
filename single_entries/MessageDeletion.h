#pragma once

#include "store/Database.h"

#include <QString>
#include <memory>
#include <vector>

struct ChatExport;

class JobContext;

// The database part of a deletion of single messages: one connection, one transaction, one prepared statement
// reused. All or nothing: a failure, a message whose id does not name exactly one row, or a stop request rolls the
// whole transaction back.
struct DeletionOutcome {
    enum class Result {
        Deleted,   // every message is gone from the file
        Cancelled, // stopped on request: nothing deleted
        NotUnique, // an id named no row or several: nothing deleted
        Failed,    // the database refused: nothing deleted
        Refused    // a chat export was left as it is, for the reason in errorText
    };
    Result result = Result::Failed;
    QString errorText; // the database's reason, for Failed; what to tell, for Refused
    int errorCode = 0; // the database's result code, for Failed
    QString remains;   // for Deleted: what of the deleted text may remain on the disk, and where; empty when nothing
    std::shared_ptr<const ChatExport> chatExport; // for a chat export Deleted from: what it holds now
    QString told; // for a chat export Deleted from: what the user is told (ExportCleanedReport)
};

// Runs anywhere; reports progress and waits for a held file through context (may be null).
DeletionOutcome DeleteMessages(const QString& databasePath, const std::vector<qint64>& ids, JobContext* context,
                               int busyTimeoutMs = Database::kDefaultBusyTimeoutMs);

// The same for a chat export read from the file at path: it is written anew without the messages at the given
// indices (CleanChatExport).
DeletionOutcome DeleteExportMessages(const QString& path, const std::shared_ptr<const ChatExport>& contents,
                                     const std::vector<qint64>& ids, JobContext* context);
