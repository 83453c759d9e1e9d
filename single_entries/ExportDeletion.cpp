// Removing chosen messages from a chat export.
#include "single_entries/MessageDeletion.h"

#include "archive/ExportCleaning.h"
#include "archive/ExportHistory.h"
#include "platform/JobCallbacks.h"

#include <QFileInfo>

// Flags the chosen messages by id, has the export cleaned of them, and translates the cleaning's
// result into the outcome that the deletion job's end reads.
DeletionOutcome DeleteExportMessages(const QString& path, const std::shared_ptr<const ChatExport>& contents,
                                     const std::vector<qint64>& ids, JobContext* context) {
    DeletionOutcome outcome;
    const QString file = QFileInfo(path).fileName();
    const std::vector<bool> removed = MessagesAt(*contents, ids);
    // No flags at all means refusal: the cleaning never starts.
    if (removed.empty()) {
        outcome.result = DeletionOutcome::Result::Refused;
        outcome.errorText = ExportChangedText(file);
        return outcome;
    }
    const ExportCleaning cleaning = CleanChatExport(path, *contents, removed, StopFlagOf(context), ProgressTo(context));
    switch (cleaning.result) {
    case ExportCleaning::Result::Cleaned:
        outcome.result = DeletionOutcome::Result::Deleted;
        // The job's end passes this to the pages as the new contents, and its presence suppresses
        // the separate late-stop message.
        outcome.chatExport = cleaning.contents;
        outcome.told = ExportCleanedReport(cleaning, file);
        break;
    case ExportCleaning::Result::Stopped:
        outcome.result = DeletionOutcome::Result::Cancelled;
        break;
    // Any result not named above, including one added later, counts as a refusal with its reason.
    default:
        outcome.result = DeletionOutcome::Result::Refused;
        outcome.errorText = NotCleanedReason(cleaning, file);
        break;
    }
    return outcome;
}
