#pragma once

#include "export/MessageExport.h"

class CTextFileWrite;

// The lines of each export format, written straight into the writer without building a line in memory.
void WriteExportFirstLine(CTextFileWrite& out, ExportFormat format);
void WriteExportRow(CTextFileWrite& out, ExportFormat format, const ExportRow& row);
void WriteExportLastLine(CTextFileWrite& out, ExportFormat format);
