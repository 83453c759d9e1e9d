#include "archive/ExportFile.h"

#include "archive/ExportMedia.h"
#include "archive/TarSource.h"
#include "archive/Utf8Names.h"
#include "platform/MissingFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <memory>
#include <new>

namespace {

constexpr qint64 kBlock = 1 << 20;

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

ExportFileRead Refused(const QString& why) {
    ExportFileRead read;
    read.error = why;
    return read;
}

ExportFileRead Stopped() {
    ExportFileRead read;
    read.result = ExportFileRead::Result::Stopped;
    return read;
}

ExportFileRead EndsEarly(const QString& path) {
    return Refused(QStringLiteral("%1 ends early: the file is incomplete.").arg(FileName(path)));
}

// The most bytes a member of the file can have: the file's own size, or as much as gzip can pack into it.
qint64 MostUnpacked(qint64 fileSize, bool gzipped) {
    constexpr qint64 kMostGzipRatio = 1032;
    return gzipped ? fileSize * kMostGzipRatio : fileSize;
}

ExportFileRead ReadTar(TarSource& source, const QString& path, const std::function<void(qint64)>& progress) {
    const ArchiveReader reader = NewTarReader(source);
    int members = 0;
    // A gzip that breaks off early fails before libarchive has said what it is: its first bytes say it.
    const bool gzipped = source.IsGzipped();
    // What a failure means: a stop, a tar (or gzip) that breaks off or is damaged, or no tar at all.
    const auto failed = [&] {
        if (source.stopped)
            return Stopped();
        const bool known = members > 0 || archive_format(reader.get()) != 0 || gzipped;
        if (!known)
            return Refused(QStringLiteral("%1 is not a chat export: a .tar holding messages.json, or messages.json.")
                               .arg(FileName(path)));
        // Bytes after the tar's end that are no tar also fail at the file's end: they are damage, not a cut.
        const QString error = QString::fromLocal8Bit(archive_error_string(reader.get()));
        if (source.file.atEnd() && !error.contains(QLatin1String("Damaged"), Qt::CaseInsensitive))
            return EndsEarly(path);
        return Refused(QStringLiteral("%1 is damaged: %2.").arg(FileName(path), error));
    };
    if (archive_read_open1(reader.get()) != ARCHIVE_OK)
        return failed();
    ExportFileRead read;
    bool jsonRead = false;
    struct archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF && !source.stopped)
            break;
        // Damage after messages.json leaves the export readable, as it was before its media were listed: a cleaning
        // meets the same damage and refuses.
        if (HeaderFailed(status) && jsonRead && !source.stopped)
            break;
        if (HeaderFailed(status) || source.stopped)
            return failed();
        ++members;
        const char* name = archive_entry_pathname(entry);
        const bool plainFile = archive_entry_filetype(entry) == AE_IFREG;
        const qint64 size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (!jsonRead && plainFile && IsMessagesJson(name)) {
            jsonRead = true;
            // A header claiming more than the file holds is refused before memory is taken for it.
            if (size > MostUnpacked(source.file.size(), gzipped))
                return EndsEarly(path);
            // Memory is taken as the bytes come, so a size that lies costs no more than the bytes really there.
            read.json.reserve(size_t(size));
            for (qint64 done = 0; done < size;) {
                read.json.resize(size_t(std::min(size, done + kBlock)));
                const la_ssize_t got =
                    archive_read_data(reader.get(), read.json.data() + done, size_t(qint64(read.json.size()) - done));
                if (got <= 0 || source.stopped)
                    return failed();
                done += got;
                if (progress)
                    progress(source.file.pos());
            }
            continue;
        }
        // Listed as they are passed, before or after messages.json: a deletion takes those of removed messages.
        if (plainFile && IsMediaMember(name))
            read.media.push_back(ExportMediaMember{name, size, -1});
        if (archive_read_data_skip(reader.get()) < ARCHIVE_WARN) {
            if (jsonRead && !source.stopped)
                break;
            return failed();
        }
        if (progress)
            progress(source.file.pos());
    }
    if (!jsonRead)
        return Refused(QStringLiteral("%1 holds no messages.json.").arg(FileName(path)));
    read.result = ExportFileRead::Result::Read;
    return read;
}

ExportFileRead ReadPlain(TarSource& source, const QString& path, const std::function<void(qint64)>& progress) {
    ExportFileRead read;
    const qint64 size = source.file.size();
    read.json.resize(size_t(size));
    for (qint64 done = 0; done < size;) {
        if (source.stop && source.stop->load(std::memory_order_relaxed))
            return Stopped();
        const qint64 got = source.file.read(read.json.data() + done, std::min(kBlock, size - done));
        if (got <= 0)
            return Refused(QStringLiteral("%1 could not be read to its end.").arg(FileName(path)));
        done += got;
        if (progress)
            progress(done);
    }
    read.result = ExportFileRead::Result::Read;
    return read;
}

} // namespace

bool IsPlainExportJson(const QString& path) {
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

ExportFileRead ReadExportJson(const QString& path, const std::atomic<bool>* stop,
                              const std::function<void(qint64 bytesRead)>& progress) {
    const Utf8Names names;
    TarSource source;
    source.stop = stop;
    source.file.setFileName(path);
    if (!QFileInfo(path).isFile())
        return Refused(NoSuchFileText(path));
    if (!source.file.open(QIODevice::ReadOnly))
        return Refused(QStringLiteral("%1 could not be opened: %2").arg(path, source.file.errorString()));
    try {
        return IsPlainExportJson(path) ? ReadPlain(source, path, progress) : ReadTar(source, path, progress);
    } catch (const std::bad_alloc&) {
        // A messages.json larger than the memory at hand must not end the program.
        return Refused(
            QStringLiteral("messages.json in %1 is too large for the memory available.").arg(FileName(path)));
    }
}
