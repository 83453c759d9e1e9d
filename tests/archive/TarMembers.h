/*
 * Reads a tar back through libarchive into plain values, so that a test can compare two archives
 * member by member, in order, with ==.
 */
#pragma once

#include "archive/TarSource.h"

#include <QByteArray>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct Member {
    std::string name;
    qint64 size = 0;
    qint64 mtime = 0;
    int perm = 0;
    int type = 0;
    QByteArray bytes;
    bool operator==(const Member& o) const {
        return name == o.name && size == o.size && mtime == o.mtime && perm == o.perm && type == o.type &&
               bytes == o.bytes;
    }
};

// Every member of a tar as libarchive reads it back.
inline std::vector<Member> Members(const QString& path) {
    // Declared before the reader made from it, so that it is destroyed after that reader.
    TarSource source;
    source.file.setFileName(path);
    EXPECT_TRUE(source.file.open(QIODevice::ReadOnly));
    const ArchiveReader reader = NewTarReader(source);
    EXPECT_EQ(archive_read_open1(reader.get()), ARCHIVE_OK);
    std::vector<Member> members;
    struct archive_entry* entry = nullptr;
    // Any result but ARCHIVE_OK ends the list, an error as well as the archive's end.
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        Member m{archive_entry_pathname(entry),  archive_entry_size(entry),          archive_entry_mtime(entry),
                 int(archive_entry_perm(entry)), int(archive_entry_filetype(entry)), {}};
        char block[4096];
        // Zero ends the member and a negative result is an error; 9000 bytes arrive as 4096, 4096
        // and 808.
        for (la_ssize_t got; (got = archive_read_data(reader.get(), block, sizeof block)) > 0;)
            m.bytes.append(block, got);
        members.push_back(m);
    }
    return members;
}
