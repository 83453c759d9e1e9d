#include "archive/ExportCleaning.h"

#include "archive/ExportFile.h"
#include "archive/ExportHistory.h"
#include "archive/ExportRewrite.h"
#include "archive/ExportSplice.h"
#include "platform/ReplaceFile.h"

#include <QFileInfo>
#include <QLocale>
#include <new>

namespace {

ExportCleaning Ended(ExportCleaning::Result result, const QString& error = QString()) {
    ExportCleaning cleaning;
    cleaning.result = result;
    cleaning.error = error;
    return cleaning;
}

bool Stopping(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

} // namespace

ExportCleaning CleanChatExport(const QString& path, const ChatExport& contents, const std::vector<bool>& removed,
                               const std::atomic<bool>* stop,
                               const std::function<void(qint64 done, qint64 total)>& progress) {
    if (removed.size() != contents.messages.size())
        return Ended(ExportCleaning::Result::Failed, QStringLiteral("The messages to remove are not known."));
    if (IsReadOnlyFile(path))
        return Ended(ExportCleaning::Result::ReadOnly);
    // Read and written once each.
    const qint64 total = 2 * QFileInfo(path).size();
    const auto report = [&](qint64 done) {
        if (progress)
            progress(std::min(done, total), total);
    };
    try {
        // The messages were chosen in what was read: the file must still hold exactly that.
        ExportFileRead read = ReadExportJson(path, stop, report);
        if (read.result == ExportFileRead::Result::Stopped)
            return Ended(ExportCleaning::Result::Stopped);
        if (read.result != ExportFileRead::Result::Read)
            return Ended(ExportCleaning::Result::Failed, read.error);
        if (qint64(read.json.size()) != contents.jsonSize || JsonFingerprint(read.json) != contents.jsonFingerprint)
            return Ended(ExportCleaning::Result::Changed);

        const ExportCuts cuts = CutsFor(contents, removed);
        LeaveOut(read.json, cuts);
        auto after = std::make_shared<const ChatExport>(AfterCuts(contents, removed, cuts, read.json));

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
        const qint64 half = total / 2;
        const ExportWrite write =
            WriteExportWith(path, target.Device(), read.json, stop, [&](qint64 written) { report(half + written); });
        if (write.result == ExportWrite::Result::Stopped)
            return Ended(ExportCleaning::Result::Stopped);
        if (write.result != ExportWrite::Result::Written)
            return Ended(ExportCleaning::Result::Failed, write.error);
        // The last moment a stop leaves the file as it was.
        if (Stopping(stop))
            return Ended(ExportCleaning::Result::Stopped);
        if (!target.Commit())
            return Ended(
                ExportCleaning::Result::Failed,
                QStringLiteral("%1 could not be replaced: %2").arg(QFileInfo(path).fileName(), target.ErrorString()));
        ExportCleaning cleaning = Ended(ExportCleaning::Result::Cleaned);
        cleaning.removed = CountOf(removed);
        cleaning.contents = std::move(after);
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
