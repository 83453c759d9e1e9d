#pragma once

#include "export/ExportRow.h"

class TextFileWriter;

// The lines of each export format, written straight into the writer without building a line in memory.
void WriteExportFirstLine(TextFileWriter& out, ExportFormat format);
void WriteExportRow(TextFileWriter& out, ExportFormat format, const ExportRow& row);
void WriteExportLastLine(TextFileWriter& out, ExportFormat format);
