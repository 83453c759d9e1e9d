/*
 * Rewrites an export file without the flagged messages and words the outcome for the user.
 * CleanChatExport works out the cuts and the media that go, then writes the new file on the
 * calling thread while a second thread builds the matching ChatExport in memory. The two meet
 * before Commit, the step that replaces the file, so a failure in either leaves the old one in
 * place. The text functions at the end only turn such a result into sentences.
 */
#include "archive/ExportCleaning.h"

#include "archive/ExportHistory.h"
#include "archive/ExportMedia.h"
#include "archive/ExportRewrite.h"
#include "archive/ExportSplice.h"
#include "archive/Stopping.h"
#include "platform/ReplaceFile.h"

#include <QFileInfo>
#include <QLocale>
#include <future>
#include <new>

namespace {

// Leaves the counts at 0 and contents null, so a caller finds contents only where the Cleaned path
// fills them in afterwards.
ExportCleaning Ended(ExportCleaning::Result result, const QString& error = QString()) {
    ExportCleaning cleaning;
    cleaning.result = result;
    cleaning.error = error;
    return cleaning;
}

// The sentence on an old copy not overwritten; empty when it was.
QString OldCopyText(FileReplacement::OldCopy old, const QString& where, const QString& file) {
    switch (old) {
    case FileReplacement::OldCopy::OtherName:
        if (where.isEmpty())
            return QStringLiteral("%1 has another name (a hard link), so its old copy with everything removed was not "
                                  "overwritten: it remains under that name.")
                .arg(file);
        return QStringLiteral("%1 has another name (a hard link), so its old copy with everything removed was not "
                              "overwritten: it remains as %2.")
            .arg(file, where);
    case FileReplacement::OldCopy::NotOverwritten:
        return QStringLiteral("The old copy of %1 could not be overwritten: what was removed may remain readable in "
                              "the free space of the disk holding %2.")
            .arg(file, where);
    case FileReplacement::OldCopy::Left:
        return QStringLiteral("The old copy of %1 could not be deleted: it remains as %2.").arg(file, where);
    default:
        return QString();
    }
}

} // namespace

ExportCleaning CleanChatExport(const QString& path, const ChatExport& contents, const std::vector<bool>& removed,
                               const std::atomic<bool>* stop,
                               const std::function<void(qint64 done, qint64 total)>& progress) {
    // Flags and messages are matched by index, so their numbers must agree. The empty vector
    // MessagesAt returns for an outdated index ends here too, unless the export has no messages at
    // all.
    if (removed.size() != contents.messages.size())
        return Ended(ExportCleaning::Result::Failed, QStringLiteral("The messages to remove are not known."));
    if (IsReadOnlyFile(path))
        return Ended(ExportCleaning::Result::ReadOnly);
    // Read and written in one pass: the bytes written count.
    const qint64 total = QFileInfo(path).size();
    // The new file's size need not match the old one's, so the count is capped: 120 bytes written
    // of a total of 100 are reported as 100.
    const auto report = [&](qint64 done) {
        if (progress)
            progress(std::min(done, total), total);
    };
    try {
        // Both results are declared before the future below because its task holds references to
        // them: they are destroyed after it.
        const ExportCuts cuts = CutsFor(contents, removed);
        const MediaGoing media = MediaGoingWith(contents, removed);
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
        std::future<ChatExport> after = std::async(std::launch::async, [&contents, &removed, &cuts, &media] {
            // This runs on another thread and only reads what it captured by reference. A future
            // from std::async waits for its task when destroyed, so the early returns below cannot
            // leave the task with dangling references, though they may have to wait for it.
            ChatExport next = AfterCuts(contents, removed, cuts);
            MediaAfter(contents, removed, media, next.media);
            return next;
        });
        // The messages were chosen in what was read: the file must still hold exactly that text, which is checked
        // as it is copied.
        const JsonCutting json{contents.jsonSize, contents.jsonFingerprint, cuts};
        const ExportWrite write =
            WriteExportWith(path, target.Device(), json, MemberNames(contents, media), stop, report);
        // Only Written goes on to Commit; the other outcomes return before it.
        switch (write.result) {
        case ExportWrite::Result::Written:
            // The members that were to go were there to leave out: the tar is still the one read.
            if (write.membersLeftOut != qint64(media.members.size()))
                return Ended(ExportCleaning::Result::Changed);
            break;
        case ExportWrite::Result::Stopped:
            return Ended(ExportCleaning::Result::Stopped);
        case ExportWrite::Result::Changed:
            return Ended(ExportCleaning::Result::Changed);
        case ExportWrite::Result::Failed:
            return Ended(ExportCleaning::Result::Failed, write.error);
        }
        // Waits for the task if the writing finished first, and rethrows here what the task threw,
        // so a lack of memory on that thread also reaches the handler below.
        ChatExport contentsAfter = after.get();
        // Size and fingerprint are known only once the new messages.json has been written. They
        // must describe that text, not the old one, or the next cleaning based on these contents
        // would be refused as Changed.
        contentsAfter.jsonSize = write.jsonSize;
        contentsAfter.jsonFingerprint = write.fingerprint;
        // The last moment a stop leaves the file as it was.
        if (Stopping(stop))
            return Ended(ExportCleaning::Result::Stopped);
        // From here on stop is no longer looked at: once the file is replaced, the result has to
        // be Cleaned, with the contents that match it.
        if (!target.Commit())
            return Ended(
                ExportCleaning::Result::Failed,
                QStringLiteral("%1 could not be replaced: %2").arg(QFileInfo(path).fileName(), target.ErrorString()));
        ExportCleaning cleaning = Ended(ExportCleaning::Result::Cleaned);
        // This counts flags, not cuts, so a flag on a message already gone would count too;
        // HistoryOf and MessagesAt set no such flag.
        cleaning.removed = CountOf(removed);
        cleaning.files = media.files;
        // Asked only after Commit, since the fate of the old copy is settled by the replacement. A
        // copy left behind does not make the cleaning a failure, it only adds a sentence to the
        // report.
        cleaning.oldCopy = OldCopyText(target.OldCopyLeft(), target.OldCopyPath(), QFileInfo(path).fileName());
        cleaning.contents = std::make_shared<const ChatExport>(std::move(contentsAfter));
        // A file that shrank ends below the total, so the progress is brought to its end here, on
        // success only.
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
    // Failed carries its own sentence. Stopped and Cleaned also come here and give an empty text,
    // as Ended sets no error for them.
    default:
        return cleaning.error;
    }
}

QString ExportCleanedText(qint64 removed, qint64 files, const QString& file) {
    const QLocale locale = QLocale::system();
    // Without files the sentence leaves them out instead of naming 0 files.
    if (files == 0) {
        if (removed == 1)
            return QStringLiteral("1 message was removed from %1.").arg(file);
        return QStringLiteral("%1 messages were removed from %2.").arg(locale.toString(removed), file);
    }
    const QString messages =
        removed == 1 ? QStringLiteral("1 message") : QStringLiteral("%1 messages").arg(locale.toString(removed));
    const QString media =
        files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(locale.toString(files));
    // All three texts go into one arg call, which replaces the markers in a single pass: a file
    // name that itself contains %1 stays as it is. One message and two files give "1 message and 2
    // files were removed from export.tar."
    return QStringLiteral("%1 and %2 were removed from %3.").arg(messages, media, file);
}

QString ExportCleanedReport(const ExportCleaning& cleaning, const QString& file) {
    const QString done = ExportCleanedText(cleaning.removed, cleaning.files, file);
    return cleaning.oldCopy.isEmpty() ? done : done + QLatin1Char('\n') + cleaning.oldCopy;
}
