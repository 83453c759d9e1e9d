#include "archive/ExportCleaning.h"

#include "archive/ExportHistory.h"
#include "archive/ExportRewrite.h"
#include "archive/ExportSplice.h"
#include "archive/Stopping.h"
#include "platform/ReplaceFile.h"

#include <QFileInfo>
#include <QLocale>
#include <future>
#include <new>

namespace {

ExportCleaning Ended(ExportCleaning::Result result, const QString& error = QString()) {
    ExportCleaning cleaning;
    cleaning.result = result;
    cleaning.error = error;
    return cleaning;
}

} // namespace

ExportCleaning CleanChatExport(const QString& path, const ChatExport& contents, const std::vector<bool>& removed,
                               const std::atomic<bool>* stop,
                               const std::function<void(qint64 done, qint64 total)>& progress) {
    if (removed.size() != contents.messages.size())
        return Ended(ExportCleaning::Result::Failed, QStringLiteral("The messages to remove are not known."));
    if (IsReadOnlyFile(path))
        return Ended(ExportCleaning::Result::ReadOnly);
    // Read and written in one pass: the bytes written count.
    const qint64 total = QFileInfo(path).size();
    const auto report = [&](qint64 done) {
        if (progress)
            progress(std::min(done, total), total);
    };
    try {
        const ExportCuts cuts = CutsFor(contents, removed);
        FileReplacement target(path, FileReplacement::Replaced::Overwritten);
        switch (target.Open()) {
        case FileReplacement::Opened::Yes:
            break;
        case FileReplacement::Opened::ReadOnly:
            return Ended(ExportCleaning::Result::ReadOnly);
        case FileReplacement::Opened::Failed:
            return Ended(ExportCleaning::Result::Failed, QStringLiteral("No new file could be written beside %1: %2")
                                                             .arg(QFileInfo(path).fileName(), target.ErrorString()));
        }
        // What the export will hold, made on the other core while the file is written.
        std::future<ChatExport> after =
            std::async(std::launch::async, [&contents, &removed, &cuts] { return AfterCuts(contents, removed, cuts); });
        // The messages were chosen in what was read: the file must still hold exactly that text, which is checked
        // as it is copied.
        const JsonCutting json{contents.jsonSize, contents.jsonFingerprint, cuts};
        const ExportWrite write = WriteExportWith(path, target.Device(), json, stop, report);
        switch (write.result) {
        case ExportWrite::Result::Written:
            break;
        case ExportWrite::Result::Stopped:
            return Ended(ExportCleaning::Result::Stopped);
        case ExportWrite::Result::Changed:
            return Ended(ExportCleaning::Result::Changed);
        case ExportWrite::Result::Failed:
            return Ended(ExportCleaning::Result::Failed, write.error);
        }
        ChatExport contentsAfter = after.get();
        contentsAfter.jsonSize = write.jsonSize;
        contentsAfter.jsonFingerprint = write.fingerprint;
        // The last moment a stop leaves the file as it was.
        if (Stopping(stop))
            return Ended(ExportCleaning::Result::Stopped);
        if (!target.Commit())
            return Ended(
                ExportCleaning::Result::Failed,
                QStringLiteral("%1 could not be replaced: %2").arg(QFileInfo(path).fileName(), target.ErrorString()));
        ExportCleaning cleaning = Ended(ExportCleaning::Result::Cleaned);
        cleaning.removed = CountOf(removed);
        cleaning.contents = std::make_shared<const ChatExport>(std::move(contentsAfter));
        report(total);
        return cleaning;
    } catch (const std::bad_alloc&) {
        return Ended(ExportCleaning::Result::Failed,
                     QStringLiteral("There is not enough memory to write %1 anew.").arg(QFileInfo(path).fileName()));
    }
}

QString ExportChangedText(const QString& file) {
    return QStringLiteral("%1 was changed by another program since it was read. Open it again and choose anew.")
        .arg(file);
}

QString NotCleanedReason(const ExportCleaning& cleaning, const QString& file) {
    switch (cleaning.result) {
    case ExportCleaning::Result::Changed:
        return ExportChangedText(file);
    case ExportCleaning::Result::ReadOnly:
        return QStringLiteral("%1 is read-only: it stays as it is.").arg(file);
    default:
        return cleaning.error;
    }
}

QString ExportCleanedText(qint64 removed, const QString& file) {
    if (removed == 1)
        return QStringLiteral("1 message was removed from %1.").arg(file);
    return QStringLiteral("%1 messages were removed from %2.").arg(QLocale::system().toString(removed), file);
}
