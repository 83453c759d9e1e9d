/*
 * Counts and removes one contact's history in a chat export. Counting and deleting compute the
 * same marks from the same choice, so the number the user agrees to and the entries removed follow
 * one rule. The deletion compares its own count with the agreed one before the export is
 * rewritten, then turns the cleaning's result into a HistoryDeletion.
 */
#include "account_history/ExportHistoryDeletion.h"

#include "archive/ExportCleaning.h"
#include "archive/ExportHistory.h"
#include "archive/ExportMedia.h"
#include "platform/JobCallbacks.h"

#include <QFileInfo>

namespace {

// Missing bounds select the whole history, even when choice.between is set;
// HistoryDeletionFlow::Start turns such a choice away beforehand.
std::vector<bool> HistoryFlags(const HistoryChoice& choice) {
    std::optional<std::pair<qint64, qint64>> between;
    if (choice.bounds)
        between = std::pair<qint64, qint64>(choice.bounds->low, choice.bounds->high);
    return HistoryOf(*choice.chatExport, choice.name, between);
}

} // namespace

qint64 CountExportHistory(const HistoryChoice& choice, QString* files) {
    const std::vector<bool> flags = HistoryFlags(choice);
    if (files) {
        const MediaGoing media = MediaGoingWith(*choice.chatExport, flags);
        *files = media.files > 0 ? FilesText(media.files, media.bytes) : QString();
    }
    return CountOf(flags);
}

HistoryDeletion DeleteExportHistory(const HistoryChoice& choice, qint64 counted, JobContext* context) {
    HistoryDeletion outcome;
    const std::vector<bool> removed = HistoryFlags(choice);
    const qint64 count = CountOf(removed);
    // Any difference counts, fewer as well as more: 12 agreed and 11 found now gives Changed. A
    // negative counted skips the check.
    if (counted >= 0 && count != counted) {
        outcome.result = HistoryDeletion::Result::Changed;
        return outcome;
    }
    // Nothing to take out: the file is left as it is.
    if (count == 0) {
        outcome.result = HistoryDeletion::Result::Deleted;
        outcome.chatExport = choice.chatExport;
        outcome.told = ExportCleanedText(0, 0, QFileInfo(choice.databasePath).fileName());
        return outcome;
    }
    const ExportCleaning cleaning =
        CleanChatExport(choice.databasePath, *choice.chatExport, removed, StopFlagOf(context), ProgressTo(context));
    switch (cleaning.result) {
    case ExportCleaning::Result::Cleaned:
        outcome.result = HistoryDeletion::Result::Deleted;
        outcome.deleted = cleaning.removed;
        outcome.chatExport = cleaning.contents;
        outcome.told = ExportCleanedReport(cleaning, QFileInfo(choice.databasePath).fileName());
        break;
    case ExportCleaning::Result::Stopped:
        outcome.result = HistoryDeletion::Result::Cancelled;
        break;
    // outcome.result keeps its initial Failed here, so only the reason is filled in.
    default:
        outcome.reason = NotCleanedReason(cleaning, QFileInfo(choice.databasePath).fileName());
        break;
    }
    return outcome;
}
