/*
 * Streams members into a tar file through libarchive, each as a header followed by its data, which
 * comes either from the member's bytes or, block by block, from its fill callback. A failed open,
 * header, data write or close ends the call through one helper that passes on the library's
 * message.
 */
#include "tools/SampleTar.h"

#include <QFile>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {

struct WriterFree {
    void operator()(struct archive* writer) const { archive_write_free(writer); }
};
struct EntryFree {
    void operator()(struct archive_entry* entry) const { archive_entry_free(entry); }
};

} // namespace

bool WriteTar(const QString& path, const std::vector<TarMember>& members, QString* error) {
    const std::unique_ptr<struct archive, WriterFree> writer(archive_write_new());
    archive_write_set_format_pax_restricted(writer.get());
    // The match is case-sensitive, so a name ending in .GZ yields a plain tar.
    if (path.endsWith(QLatin1String(".gz")) || path.endsWith(QLatin1String(".tgz")))
        archive_write_add_filter_gzip(writer.get());
    const auto fail = [&] {
        if (error)
            *error = QString::fromLocal8Bit(archive_error_string(writer.get()));
        return false;
    };
    if (archive_write_open_filename(writer.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return fail();
    for (const TarMember& member : members) {
        const std::unique_ptr<struct archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), member.name.toUtf8().constData());
        // The size goes into the header, ahead of the data, so it has to be known up front. With
        // fill set, bytes is ignored.
        const qint64 size = member.fill ? member.size : member.bytes.size();
        archive_entry_set_size(entry.get(), size);
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_mtime(entry.get(), 1746014400, 0); // fixed, so a sample is the same every time
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
            return fail();
        if (!member.fill) {
            if (archive_write_data(writer.get(), member.bytes.constData(), size_t(size)) != la_ssize_t(size))
                return fail();
            continue;
        }
        // One block of at most 1 MiB is reused: a member of 2.5 MiB is filled at offsets 0, 1 MiB
        // and 2 MiB, the last time with half a block. Size 0 means no call to fill.
        std::vector<char> block(size_t(std::min<qint64>(size, 1 << 20)));
        for (qint64 done = 0; done < size;) {
            const qint64 length = std::min<qint64>(qint64(block.size()), size - done);
            member.fill(block.data(), done, length);
            if (archive_write_data(writer.get(), block.data(), size_t(length)) != la_ssize_t(length))
                return fail();
            done += length;
        }
    }
    // Closing writes out the end of the archive, so an error can still show up here.
    return archive_write_close(writer.get()) == ARCHIVE_OK || fail();
}
