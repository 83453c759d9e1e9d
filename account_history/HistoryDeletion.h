#pragma once

#include "store/Database.h"
#include "store/Dates.h"

#include <QString>
#include <memory>
#include <optional>

struct ChatExport;

class JobContext;

// What became of a contact-history deletion.
struct HistoryDeletion {
    enum class Result {
        Deleted,   // every message of the history is gone
        Cancelled, // stopped on request: nothing deleted
        Changed,   // more messages matched than the user was told: nothing deleted
        Failed     // the database refused: nothing deleted
    };
    Result result = Result::Failed;
    qint64 deleted = 0;
    QString reason;  // for Failed: why, in one sentence
    QString remains; // for Deleted: what of the deleted text may remain on the disk, and where; empty when nothing
    std::shared_ptr<const ChatExport> chatExport; // for a chat export that was Deleted from: what it holds now
    QString told; // for a chat export that was Deleted from: what the user is told (ExportCleanedReport)
};

// Deletes, in the database at `databasePath`, the history exchanged with the contact `name`: all of it, or
// with `range` only the messages stamped strictly between its bounds. That is every message with the contact as
// dialog partner, of a one-to-one chat named after the contact (a group chat the contact started keeps everyone
// else's messages) and written by the contact. The three deletions run in one
// transaction: either all of them take effect or none does. With mostMessages >= 0 (the count the user was asked
// about), a history that has grown since is left whole. With a context (run as a job) it can be stopped, which
// rolls everything back.
HistoryDeletion DeleteContactHistory(const QString& databasePath, const QString& name,
                                     const std::optional<DateRange>& range, qint64 mostMessages = -1,
                                     int busyTimeoutMs = Database::kDefaultBusyTimeoutMs,
                                     JobContext* context = nullptr);

// How many messages DeleteContactHistory would delete with the same arguments; -1 on failure, with *reason
// saying why in one sentence. *ownInGroupChats gets how many of them the contact wrote in group chats.
qint64 CountContactHistory(const QString& databasePath, const QString& name, const std::optional<DateRange>& range,
                           QString* reason, int busyTimeoutMs = Database::kDefaultBusyTimeoutMs,
                           JobContext* context = nullptr, qint64* ownInGroupChats = nullptr);
