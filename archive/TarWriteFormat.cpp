/*
 * Chooses libarchive's writer format by one switch; plain ustar and 0 match no case and so take
 * the default.
 */
#include "archive/TarWriteFormat.h"

#include <archive.h>

void SetWriteFormatLike(struct archive* writer, int readFormat) {
    switch (readFormat) {
    case ARCHIVE_FORMAT_TAR_GNUTAR:
        archive_write_set_format_gnutar(writer);
        break;
    case ARCHIVE_FORMAT_TAR_PAX_INTERCHANGE:
        archive_write_set_format_pax(writer);
        break;
    default:
        archive_write_set_format_pax_restricted(writer);
        break;
    }
}
