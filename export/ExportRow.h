#pragma once

#include <QString>

// The file types the export writes, chosen by the file name's extension.
enum class ExportFormat { None, Text, Csv, Html };

// One exported message: its date text as the list shows it, the author's contact when known, and the body.
struct ExportRow {
    QString dateText;
    bool hasContact = false;
    QString name;
    QString displayName;
    QString body;
};
