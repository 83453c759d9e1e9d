#pragma once

#include <QString>
#include <functional>

// The file types the export writes, chosen by the file name's extension.
enum class ExportFormat { None, Text, Csv, Html };

// Save dialog settings of both export buttons.
inline constexpr char16_t kExportFilter[] =
    u"Text File (*.txt)|*.txt|CSV File (*.csv)|*.csv|HTML File (*.html)|*.html||";
inline constexpr char16_t kExportDefaultExtension[] = u".txt";

// "txt", "csv" or "html" after the last "." of the file name, compared exactly; anything else is None.
ExportFormat ExportFormatOf(const QString& path);

// One exported message: its date text as the list shows it, the author's contact when known, and the body.
struct ExportRow {
    QString dateText;
    bool hasContact = false;
    QString name;
    QString displayName;
    QString body;
};

enum class ExportResult {
    Written,   // the whole file is written and closed
    NoFormat,  // format None: nothing written, no file created
    NotOpened, // the file could not be created or opened: nothing written
    Failed     // a write failed part-way; the file is closed and holds what was written before
};

// Creates (or truncates) path as UTF-8 and writes the rows 0 .. count-1 that rowAt fills in, one at a time.
// errorText (may be null) gets the system's reason for every result but Written.
ExportResult WriteExport(const QString& path, ExportFormat format, int count,
                         const std::function<void(int index, ExportRow& row)>& rowAt, QString* errorText);
