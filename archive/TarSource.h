#pragma once

#include <QByteArray>
#include <QFile>
#include <atomic>
#include <memory>

struct archive;

// A tar (maybe gzipped) as libarchive reads it: through Qt, so that every path Qt opens is opened, and a big media
// member is skipped by seeking, not read. Once *stop turns true the next read fails and stopped is set.
struct TarSource {
    QFile file;
    QByteArray block;
    const std::atomic<bool>* stop = nullptr;
    bool stopped = false;

    // Whether the file starts as a gzip does.
    bool IsGzipped() { return file.peek(2) == QByteArray("\x1f\x8b"); }
};

struct ArchiveReadFree {
    void operator()(struct archive* reader) const;
};
using ArchiveReader = std::unique_ptr<struct archive, ArchiveReadFree>;

// A reader of tars and gzipped tars over source, not yet opened (archive_read_open1).
ArchiveReader NewTarReader(TarSource& source);

// Whether archive_read_next_header gave status for a header it could not read. A damaged header asks for a retry,
// which leaves the entry as the last header had it: that is a failure too.
bool HeaderFailed(int status);

// Whether a member's name is that of the export's JSON.
bool IsMessagesJson(const char* name);
