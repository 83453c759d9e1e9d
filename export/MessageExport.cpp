#include "export/MessageExport.h"

#include "export/ExportLines.h"
#include "export/TextFileWrite.h"

#include <QFileInfo>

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
                         const std::function<void(int index, ExportRow& row)>& rowAt, QString* errorText) {
    QString ignored;
    QString& error = errorText ? *errorText : ignored;
    error.clear();
    if (format == ExportFormat::None) {
        error = QStringLiteral("The file name has no export extension (txt, csv or html).");
        return ExportResult::NoFormat;
    }
    CTextFileWrite out(path, CTextFileWrite::modeCreate | CTextFileWrite::modeWrite, CTextFileBase::EncodingUtf8);
    if (!out.IsOpen()) {
        error = out.OpenError();
        return ExportResult::NotOpened;
    }
    try {
        WriteExportFirstLine(out, format);
        // One row object for the whole export: rowAt refills it, so memory stays flat however many rows.
        ExportRow row;
        for (int i = 0; i < count; ++i) {
            row.hasContact = false;
            row.name.clear();
            row.displayName.clear();
            rowAt(i, row);
            WriteExportRow(out, format, row);
        }
        WriteExportLastLine(out, format);
        out.Close();
    } catch (const TextFileError& e) {
        try {
            out.Close();
        } catch (const TextFileError&) {
            // Already failing; the first reason is the one to report.
        }
        error = e.Reason();
        return ExportResult::Failed;
    }
    return ExportResult::Written;
}
