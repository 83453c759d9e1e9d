/*
 * Feeds libarchive from a TarSource through two callbacks, one that reads blocks and one that
 * seeks over bytes not wanted. The reader keeps the address of source, so source must stay in
 * place and outlive it. Both callbacks move the same file position.
 */
#include "archive/TarSource.h"

#include <QLatin1String>
#include <algorithm>
#include <archive.h>
#include <cerrno>

namespace {

constexpr qint64 kBlock = 1 << 20;

// A return of 0 is the end of the file, -1 a failure whose text is set on the reader. The buffer
// handed out is source's own and is overwritten by the next read.
la_ssize_t ReadBlock(struct archive* reader, void* data, const void** buffer) {
    auto* source = static_cast<TarSource*>(data);
    if (source->stop && source->stop->load(std::memory_order_relaxed)) {
        source->stopped = true;
        archive_set_error(reader, ECANCELED, "stopped");
        return -1;
    }
    if (source->block.size() != kBlock)
        source->block.resize(kBlock);
    const qint64 read = source->file.read(source->block.data(), source->block.size());
    if (read < 0) {
        archive_set_error(reader, EIO, "%s", qPrintable(source->file.errorString()));
        return -1;
    }
    *buffer = source->block.constData();
    return la_ssize_t(read);
}

la_int64_t SkipBytes(struct archive*, void* data, la_int64_t request) {
    auto* source = static_cast<TarSource*>(data);
    const qint64 from = source->file.pos();
    // Never seeks past the end: at 100 in a file of 150 bytes, a request for 80 returns 50.
    // libarchive reads whatever was not skipped, and so meets the early end itself.
    const qint64 to = std::min(from + qint64(request), source->file.size());
    return source->file.seek(to) ? la_int64_t(to - from) : 0;
}

} // namespace

void ArchiveReadFree::operator()(struct archive* reader) const {
    archive_read_free(reader);
}

ArchiveReader NewTarReader(TarSource& source) {
    ArchiveReader reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    // Tars put one after another (each with its end marker) are read as one: no member after a marker is lost.
    archive_read_set_format_option(reader.get(), "tar", "read_concatenated_archives", "1");
    archive_read_set_read_callback(reader.get(), ReadBlock);
    archive_read_set_skip_callback(reader.get(), SkipBytes);
    archive_read_set_callback_data(reader.get(), &source);
    return reader;
}

// A warning, success and the end of the archive are not failures.
bool HeaderFailed(int status) {
    return status < ARCHIVE_WARN || status == ARCHIVE_RETRY;
}

bool IsMessagesJson(const char* name) {
    if (name == nullptr)
        return false;
    const QLatin1String member(name);
    return member == QLatin1String("messages.json") || member == QLatin1String("./messages.json");
}
