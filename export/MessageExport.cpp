#include "export/MessageExport.h"

#include "export/ExportLines.h"
#include "export/TextFileWriter.h"
#include "platform/ReplaceFile.h"

#include <QFileInfo>

namespace {

constexpr int kProgressEvery = 512;

// Writes every row to out; false when stopped.
bool WriteRows(TextFileWriter& out, ExportFormat format, int count,
               const std::function<void(int index, ExportRow& row)>& rowAt, const ExportWatch& watch) {
    WriteExportFirstLine(out, format);
    // One row object for the whole export: rowAt refills it, so memory stays flat however many rows.
    ExportRow row;
    for (int i = 0; i < count; ++i) {
        if (i % kProgressEvery == 0) {
            if (watch.stop && watch.stop->load(std::memory_order_relaxed))
                return false;
            if (watch.progress)
                watch.progress(i);
        }
        row.hasContact = false;
        row.name.clear();
        row.displayName.clear();
        rowAt(i, row);
        WriteExportRow(out, format, row);
    }
    WriteExportLastLine(out, format);
    return true;
}

} // namespace

ExportFormat ExportFormatOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return ExportFormat::None;
    const QStringView extension = QStringView(name).mid(dot + 1);
    const auto is = [&](QStringView known) { return extension.compare(known, Qt::CaseInsensitive) == 0; };
    if (is(u"txt"))
        return ExportFormat::Text;
    if (is(u"csv"))
        return ExportFormat::Csv;
    if (is(u"html") || is(u"htm"))
        return ExportFormat::Html;
    return ExportFormat::None;
}

ExportResult WriteExport(const QString& path, ExportFormat format, int count,
                         const std::function<void(int index, ExportRow& row)>& rowAt, QString* errorText,
                         const ExportWatch& watch) {
    QString ignored;
    QString& error = errorText ? *errorText : ignored;
    error.clear();
    if (format == ExportFormat::None) {
        error = QStringLiteral("The file name has no export extension (txt, csv, html or htm).");
        return ExportResult::NoFormat;
    }
    // Removes its new file on every way out but a commit, an exception from rowAt included.
    FileReplacement target(path);
    switch (target.Open()) {
    case FileReplacement::Opened::Yes:
        break;
    case FileReplacement::Opened::ReadOnly:
        error = target.ErrorString();
        return ExportResult::ReadOnly;
    case FileReplacement::Opened::Failed:
        error = target.ErrorString();
        return ExportResult::NotOpened;
    }
    // What a stop or failure leaves when there was no new file to throw away.
    const QString partly =
        QStringLiteral("Its folder takes no new file, so it was written in place and holds only part of the messages.");
    try {
        TextFileWriter out(target.Device(), CTextFileBase::EncodingUtf8);
        const bool complete = WriteRows(out, format, count, rowAt, watch);
        out.Close();
        if (!complete) {
            if (target.InPlace())
                error = partly;
            return ExportResult::Cancelled;
        }
    } catch (const TextFileError& e) {
        // The writer let go of the device on its way out; the first reason is the one to report.
        error = e.Reason();
        if (target.InPlace())
            error += QLatin1Char('\n') + partly;
        return ExportResult::Failed;
    }
    if (!target.Commit()) {
        error = target.ErrorString();
        return ExportResult::Failed;
    }
    return ExportResult::Written;
}
