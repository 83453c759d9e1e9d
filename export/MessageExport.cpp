#include "export/MessageExport.h"

#include "export/ExportLines.h"
#include "export/TextFileWrite.h"
#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constexpr int kProgressEvery = 512;

// A name for the new file beside target that nothing uses yet.
QString FreshNameBeside(const QString& target) {
    const QFileInfo info(target);
    for (;;) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString path = info.dir().filePath(name);
        if (!QFileInfo::exists(path))
            return path;
    }
}

// Writes every row to out; false when stopped.
bool WriteRows(CTextFileWrite& out, ExportFormat format, int count,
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
    if (extension == u"txt")
        return ExportFormat::Text;
    if (extension == u"csv")
        return ExportFormat::Csv;
    if (extension == u"html")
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
        error = QStringLiteral("The file name has no export extension (txt, csv or html).");
        return ExportResult::NoFormat;
    }
    const QFileInfo target(path);
    // A device or pipe cannot be replaced by a file: it is written as it is.
    const bool direct = target.exists() && !target.isFile();
    const QString written = direct ? path : FreshNameBeside(path);
    const auto discard = [&] {
        if (!direct)
            QFile::remove(written);
    };
    {
        CTextFileWrite out(written, CTextFileWrite::modeCreate | CTextFileWrite::modeWrite,
                           CTextFileBase::EncodingUtf8);
        if (!out.IsOpen()) {
            error = out.OpenError();
            return ExportResult::NotOpened;
        }
        try {
            const bool complete = WriteRows(out, format, count, rowAt, watch);
            out.Close();
            if (!complete) {
                discard();
                return ExportResult::Cancelled;
            }
        } catch (const TextFileError& e) {
            try {
                out.Close();
            } catch (const TextFileError&) {
                // Already failing; the first reason is the one to report.
            }
            error = e.Reason();
            discard();
            return ExportResult::Failed;
        }
    }
    if (direct)
        return ExportResult::Written;
    // The replaced file keeps who may read it.
    if (target.exists())
        QFile::setPermissions(written, QFile::permissions(path));
    if (!ReplaceFileWith(written, path, &error)) {
        discard();
        return ExportResult::Failed;
    }
    return ExportResult::Written;
}
