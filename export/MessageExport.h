#pragma once

#include "export/ExportRow.h"

#include <QString>
#include <atomic>
#include <functional>

// Save dialog settings of both export buttons.
inline constexpr char16_t kExportFilter[] =
    u"Text File (*.txt)|*.txt|CSV File (*.csv)|*.csv|HTML File (*.html)|*.html||";
inline constexpr char16_t kExportDefaultExtension[] = u".txt";

// "txt", "csv", "html" or "htm" after the last "." of the file name, in any case; anything else is None.
ExportFormat ExportFormatOf(const QString& path);

enum class ExportResult {
    Written,   // the whole file is written and closed
    NoFormat,  // format None: nothing written, no file created
    ReadOnly,  // the file exists and is read-only: nothing written
    NotOpened, // the file could not be created or opened: nothing written
    Failed,    // a write failed part-way, or the finished file could not take the target's place
    Cancelled  // stopped on request
};

// How a long export is watched: once *stop turns true it ends, and progress(rows written) is called every few
// hundred rows. Both may be left empty.
struct ExportWatch {
    const std::atomic<bool>* stop = nullptr;
    std::function<void(int rowsWritten)> progress;
};

// Writes path as UTF-8 with the rows 0 .. count-1 that rowAt fills in, one at a time. The rows go to a new file
// beside path, which takes path's place only once it is complete and on disk: an export that fails, is cancelled
// or ends in an exception from rowAt leaves no partial file, and an existing file as it was. A symbolic link stays
// a link to the new file. Written in place instead (see FileReplacement): a device, and a writable file in a folder
// that takes no new file; a failed or cancelled export then says so in errorText. errorText (may be null) gets the
// system's reason for every result but Written and Cancelled.
ExportResult WriteExport(const QString& path, ExportFormat format, int count,
                         const std::function<void(int index, ExportRow& row)>& rowAt, QString* errorText,
                         const ExportWatch& watch = {});
