#include "archive/ExportRewrite.h"

#include "archive/ExportFile.h"
#include "archive/TarSource.h"

#include <QFileInfo>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct ArchiveWriteFree {
    void operator()(struct archive* writer) const { archive_write_free(writer); }
};

struct Output {
    QIODevice& device;
    const std::function<void(qint64)>& progress;
    qint64 written = 0;

    bool Write(const char* data, qint64 length) {
        if (device.write(data, length) != length)
            return false;
        written += length;
        if (progress)
            progress(written);
        return true;
    }
};

la_ssize_t WriteBlock(struct archive* writer, void* data, const void* buffer, size_t length) {
    auto* out = static_cast<Output*>(data);
    if (!out->Write(static_cast<const char*>(buffer), qint64(length))) {
        archive_set_error(writer, EIO, "%s", qPrintable(out->device.errorString()));
        return -1;
    }
    return la_ssize_t(length);
}

ExportWrite Failed(const QString& why) {
    ExportWrite write;
    write.error = why;
    return write;
}

bool Stopping(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Writes data in blocks, looking at stop between them.
bool WriteData(struct archive* writer, const char* data, size_t size, const std::atomic<bool>* stop) {
    constexpr size_t kBlock = 1 << 20;
    for (size_t done = 0; done < size;) {
        if (Stopping(stop))
            return false;
        const size_t length = std::min(kBlock, size - done);
        if (archive_write_data(writer, data + done, length) != la_ssize_t(length))
            return false;
        done += length;
    }
    return true;
}

} // namespace

ExportWrite WriteExportWith(const QString& source, QIODevice& device, const std::string& json,
                            const std::atomic<bool>* stop, const std::function<void(qint64 written)>& progress) {
    Output out{device, progress};
    ExportWrite write;
    if (IsPlainExportJson(source)) {
        constexpr qint64 kBlock = 1 << 20;
        for (qint64 done = 0; done < qint64(json.size());) {
            if (Stopping(stop)) {
                write.result = ExportWrite::Result::Stopped;
                return write;
            }
            const qint64 length = std::min(kBlock, qint64(json.size()) - done);
            if (!out.Write(json.data() + done, length))
                return Failed(QStringLiteral("The new file could not be written: %1").arg(device.errorString()));
            done += length;
        }
        write.result = ExportWrite::Result::Written;
        return write;
    }

    TarSource in;
    in.stop = stop;
    in.file.setFileName(source);
    if (!in.file.open(QIODevice::ReadOnly))
        return Failed(QStringLiteral("%1 could not be opened: %2").arg(source, in.file.errorString()));
    const bool gzipped = in.IsGzipped();
    const ArchiveReader reader = NewTarReader(in);
    const std::unique_ptr<struct archive, ArchiveWriteFree> writer(archive_write_new());
    const auto readFailed = [&] {
        if (in.stopped) {
            ExportWrite stopped;
            stopped.result = ExportWrite::Result::Stopped;
            return stopped;
        }
        return Failed(
            QStringLiteral("%1 could not be read: %2")
                .arg(QFileInfo(source).fileName(), QString::fromLocal8Bit(archive_error_string(reader.get()))));
    };
    const auto writeFailed = [&] {
        if (Stopping(stop)) {
            ExportWrite stopped;
            stopped.result = ExportWrite::Result::Stopped;
            return stopped;
        }
        return Failed(QStringLiteral("The new file could not be written: %1")
                          .arg(QString::fromLocal8Bit(archive_error_string(writer.get()))));
    };
    struct archive_entry* entry = nullptr;
    if (archive_read_open1(reader.get()) != ARCHIVE_OK)
        return readFailed();
    int status = archive_read_next_header(reader.get(), &entry);
    if (status < ARCHIVE_WARN)
        return readFailed();
    // The members are written in the tar's own dialect, known once its first header is read.
    if (status == ARCHIVE_EOF || archive_write_set_format(writer.get(), archive_format(reader.get())) != ARCHIVE_OK)
        archive_write_set_format_pax_restricted(writer.get());
    if (gzipped)
        archive_write_add_filter_gzip(writer.get());
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    if (archive_write_open(writer.get(), &out, nullptr, WriteBlock, nullptr) != ARCHIVE_OK)
        return writeFailed();
    std::vector<char> block(1 << 20);
    // Only the messages.json that was read is replaced; a later member of that name is copied as it is.
    bool jsonWritten = false;
    for (; status != ARCHIVE_EOF; status = archive_read_next_header(reader.get(), &entry)) {
        if (status < ARCHIVE_WARN)
            return readFailed();
        if (Stopping(stop))
            return writeFailed();
        const bool replaced =
            !jsonWritten && IsMessagesJson(archive_entry_pathname(entry)) && archive_entry_filetype(entry) == AE_IFREG;
        jsonWritten = jsonWritten || replaced;
        if (replaced)
            archive_entry_set_size(entry, la_int64_t(json.size()));
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            return writeFailed();
        if (replaced) {
            if (!WriteData(writer.get(), json.data(), json.size(), stop))
                return writeFailed();
            continue;
        }
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), block.data(), block.size());
            if (got < 0)
                return readFailed();
            if (got == 0)
                break;
            if (!WriteData(writer.get(), block.data(), size_t(got), stop))
                return writeFailed();
        }
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return writeFailed();
    write.result = ExportWrite::Result::Written;
    return write;
}
