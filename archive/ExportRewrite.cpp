/*
 * Copies an export while cutting byte ranges out of its messages.json and leaving out named
 * members. A plain JSON file is streamed straight through CutText; a tar is read and written again
 * member by member with libarchive, and only its messages.json passes through the cuts. Whether
 * the source is still the text the cuts were made for is certain only after its last byte, so the
 * device may already hold output when the result is Changed, Stopped or a failure. Only Written
 * makes that output usable.
 */
#include "archive/ExportRewrite.h"

#include "archive/ExportFile.h"
#include "archive/Stopping.h"
#include "archive/TarSource.h"
#include "archive/TarWriteFormat.h"
#include "archive/Utf8Names.h"

#include <QFileInfo>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Freeing a writer that is still open may close it and so write once more, which is why the Output
// it writes to is declared before it.
struct ArchiveWriteFree {
    void operator()(struct archive* writer) const { archive_write_free(writer); }
};

// The sink for both kinds of export. written counts the bytes that reach the device, so for a
// gzipped tar progress is in compressed bytes.
struct Output {
    QIODevice& device;
    const std::function<void(qint64)>& progress;
    qint64 written = 0;

    bool Write(const char* data, qint64 length) {
        // A short write counts as a failure, not only -1.
        if (device.write(data, length) != length)
            return false;
        written += length;
        if (progress)
            progress(written);
        return true;
    }
};

// Called by libarchive with the Output given to archive_write_open. The device's error is put on
// the writer because writeFailed takes its message from there.
la_ssize_t WriteBlock(struct archive* writer, void* data, const void* buffer, size_t length) {
    auto* out = static_cast<Output*>(data);
    if (!out->Write(static_cast<const char*>(buffer), qint64(length))) {
        archive_set_error(writer, EIO, "%s", qPrintable(out->device.errorString()));
        return -1;
    }
    return la_ssize_t(length);
}

// The bytes of the old messages.json outside every cut, as the text comes by in pieces; both texts fingerprinted on
// the way.
class CutText {
public:
    // The cuts must be ascending and must not overlap, since a single index walks through them;
    // they are held by reference.
    explicit CutText(const ExportCuts& cuts) : cuts(cuts) {}

    // keep(data, size) gets each kept piece of the next size bytes of the old text; false when it refused one.
    template <class Keep> bool Feed(const char* data, qint64 size, Keep&& keep) {
        // The old text is fingerprinted before anything is cut, so the check covers the removed
        // bytes too.
        oldText.Add(data, size_t(size));
        while (size > 0) {
            // Position and cut index carry over between calls, so a cut may span pieces. With a
            // cut from 10 to 20 and pieces of 8 bytes, the first is kept whole, the second keeps 2
            // bytes and skips 6, and the third skips 4 and keeps 4.
            if (next < cuts.size() && at >= cuts[next].first) {
                const qint64 skipped = std::min(size, cuts[next].second - at);
                at += skipped;
                data += skipped;
                size -= skipped;
                if (at >= cuts[next].second)
                    ++next;
                continue;
            }
            const qint64 length = next < cuts.size() ? std::min(size, cuts[next].first - at) : size;
            newText.Add(data, size_t(length));
            if (!keep(data, length))
                return false;
            at += length;
            data += length;
            size -= length;
        }
        return true;
    }
    // Meaningful only once the whole old text has been fed.
    bool OldTextIs(const JsonCutting& json) const { return at == json.size && oldText.Value() == json.fingerprint; }
    quint64 NewFingerprint() const { return newText.Value(); }

private:
    const ExportCuts& cuts;
    size_t next = 0;
    qint64 at = 0;
    JsonFingerprinter oldText, newText;
};

qint64 CutLength(const ExportCuts& cuts) {
    qint64 length = 0;
    for (const auto& cut : cuts)
        length += cut.second - cut.first;
    return length;
}

ExportWrite Ended(ExportWrite::Result result) {
    ExportWrite write;
    write.result = result;
    return write;
}

ExportWrite Failed(const QString& why) {
    ExportWrite write;
    write.error = why;
    return write;
}

// Writes data in blocks, looking at stop between them.
bool WriteData(struct archive* writer, const char* data, size_t size, const std::atomic<bool>* stop) {
    // False means either a stop or a failed write; writeFailed tells them apart by looking at stop
    // again.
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

ExportWrite WriteExportWith(const QString& source, QIODevice& device, const JsonCutting& json,
                            const std::unordered_set<std::string>& leftOut, const std::atomic<bool>* stop,
                            const std::function<void(qint64 written)>& progress) {
    Output out{device, progress};
    ExportWrite write;
    // Worked out before any text is read, because a tar header states the size ahead of the data.
    // 1000 bytes with 200 cut give 800.
    write.jsonSize = json.size - CutLength(json.cuts);
    CutText text(json.cuts);
    std::vector<char> block(1 << 20);
    if (IsPlainExportJson(source)) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return Failed(QStringLiteral("%1 could not be opened: %2").arg(source, in.errorString()));
        // A different size settles it before anything is written; a change that keeps the size
        // shows only in the fingerprint after the last block.
        if (in.size() != json.size)
            return Ended(ExportWrite::Result::Changed);
        for (;;) {
            if (Stopping(stop))
                return Ended(ExportWrite::Result::Stopped);
            const qint64 got = in.read(block.data(), qint64(block.size()));
            if (got < 0)
                return Failed(QStringLiteral("%1 could not be read: %2").arg(source, in.errorString()));
            if (got == 0)
                break;
            if (!text.Feed(block.data(), got, [&](const char* data, qint64 length) { return out.Write(data, length); }))
                return Failed(QStringLiteral("The new file could not be written: %1").arg(device.errorString()));
        }
        if (!text.OldTextIs(json))
            return Ended(ExportWrite::Result::Changed);
        write.fingerprint = text.NewFingerprint();
        write.result = ExportWrite::Result::Written;
        return write;
    }

    const Utf8Names names;
    TarSource in;
    in.stop = stop;
    in.file.setFileName(source);
    if (!in.file.open(QIODevice::ReadOnly))
        return Failed(QStringLiteral("%1 could not be opened: %2").arg(source, in.file.errorString()));
    const bool gzipped = in.IsGzipped();
    const ArchiveReader reader = NewTarReader(in);
    const std::unique_ptr<struct archive, ArchiveWriteFree> writer(archive_write_new());
    // A stop during a read reaches this code as a read error, so in.stopped is asked before the
    // error is reported as one.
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
    // Read ahead of the loop because the writer's format depends on it; the loop then starts with
    // this entry in hand. An empty tar skips the loop and ends as Changed.
    int status = archive_read_next_header(reader.get(), &entry);
    if (HeaderFailed(status))
        return readFailed();
    // The members are written in the tar's own form, known once its first header is read.
    SetWriteFormatLike(writer.get(), status == ARCHIVE_EOF ? 0 : archive_format(reader.get()));
    if (gzipped)
        archive_write_add_filter_gzip(writer.get());
    // Written in large blocks (fewer calls), the last one not padded out.
    archive_write_set_bytes_per_block(writer.get(), 1 << 20);
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    if (archive_write_open(writer.get(), &out, nullptr, WriteBlock, nullptr) != ARCHIVE_OK)
        return writeFailed();
    // Only the messages.json that was read is replaced; a later member of that name is copied as it is.
    bool jsonWritten = false;
    for (; status != ARCHIVE_EOF; status = archive_read_next_header(reader.get(), &entry)) {
        if (HeaderFailed(status))
            return readFailed();
        // stop is set here, so writeFailed returns Stopped and not an error.
        if (Stopping(stop))
            return writeFailed();
        const char* name = archive_entry_pathname(entry);
        if (!leftOut.empty() && name != nullptr && leftOut.count(name) != 0) {
            // libarchive's codes fall as the trouble grows, so anything below ARCHIVE_WARN is a
            // failure while a mere warning passes.
            if (archive_read_data_skip(reader.get()) < ARCHIVE_WARN)
                return readFailed();
            ++write.membersLeftOut;
            continue;
        }
        // Only a regular file qualifies, and the flag stays set after the first, so the cuts are
        // applied once.
        const bool replaced = !jsonWritten && IsMessagesJson(name) && archive_entry_filetype(entry) == AE_IFREG;
        jsonWritten = jsonWritten || replaced;
        if (replaced) {
            if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) != json.size)
                return Ended(ExportWrite::Result::Changed);
            // The new header must state exactly the number of bytes the cuts leave, since the
            // member's data has to fill that size.
            archive_entry_set_size(entry, la_int64_t(write.jsonSize));
        }
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            return writeFailed();
        const auto copy = [&](const char* data, qint64 length) {
            return WriteData(writer.get(), data, size_t(length), stop);
        };
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), block.data(), block.size());
            if (got < 0)
                return readFailed();
            if (got == 0)
                break;
            // Both ways end in copy: the replaced member gives it only the pieces between cuts,
            // other members give it whole blocks.
            if (!(replaced ? text.Feed(block.data(), got, copy) : copy(block.data(), got)))
                return writeFailed();
        }
        if (replaced && !text.OldTextIs(json))
            return Ended(ExportWrite::Result::Changed);
    }
    // Without a messages.json the cuts had nothing to apply to, so this is not the export that was
    // read.
    if (!jsonWritten)
        return Ended(ExportWrite::Result::Changed);
    // Closing writes the end of the archive and what the gzip filter still holds, so a full disk
    // may show up only here. Written must wait for it.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return writeFailed();
    write.fingerprint = text.NewFingerprint();
    write.result = ExportWrite::Result::Written;
    return write;
}
