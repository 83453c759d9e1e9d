#include "store/JournalClearing.h"

#include "store/DatabaseClasses.h"
#include "store/Statements.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace {

constexpr sqlite3_int64 kChunk = 64 * 1024;
// A WAL's header: once it is zero, no frame after it is read, whatever the frames hold.
constexpr sqlite3_int64 kWalHeader = 32;
// A rollback journal whose first bytes (its magic) are zero is not hot: SQLite never plays it back.
constexpr int kJournalMagic = 8;

// The journal or WAL as SQLite holds it open for this connection; null when it has none open.
sqlite3_file* OpenJournal(sqlite3* handle) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr)
        return nullptr;
    return file;
}

bool WriteZeros(sqlite3_file* file, sqlite3_int64 from, sqlite3_int64 to) {
    static const std::array<char, size_t(kChunk)> zeros{};
    for (sqlite3_int64 at = from; at < to; at += kChunk) {
        const int bytes = int(std::min(kChunk, to - at));
        if (file->pMethods->xWrite(file, zeros.data(), bytes, at) != SQLITE_OK)
            return false;
    }
    return true;
}

bool Sync(sqlite3_file* file) {
    return file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

// Zeros over the whole file through SQLite's own handle, on the disk when this returns true; the first headerBytes
// reach the disk before anything else is written.
bool OverwriteWhole(sqlite3_file* file, sqlite3_int64 headerBytes) {
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    const sqlite3_int64 head = std::min(headerBytes, size);
    if (head > 0 && !(WriteZeros(file, 0, head) && Sync(file)))
        return false;
    return WriteZeros(file, head, size) && Sync(file);
}

bool JournalIsFinished(sqlite3_file* file) {
    std::array<unsigned char, kJournalMagic> magic{};
    const int rc = file->pMethods->xRead(file, magic.data(), kJournalMagic, 0);
    // A short read fills the rest with zeros: a journal shorter than its magic is no journal.
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return false;
    return std::all_of(magic.begin(), magic.end(), [](unsigned char byte) { return byte == 0; });
}

// The journal overwritten, emptied and removed. Only a journal no transaction needs any more: after a commit or a
// rollback, its header zeroed.
bool ClearRollbackJournal(sqlite3* handle) {
    sqlite3_file* file = OpenJournal(handle);
    if (file == nullptr)
        return true; // nothing was journaled
    if (sqlite3_get_autocommit(handle) == 0 || !JournalIsFinished(file) || !OverwriteWhole(file, 0))
        return false;
    // Emptied too, for a system that cannot remove a file SQLite still holds open: an empty journal is ignored.
    file->pMethods->xTruncate(file, 0);
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) == SQLITE_OK && vfs != nullptr)
        vfs->xDelete(vfs, sqlite3_filename_journal(sqlite3_db_filename(handle, "main")), 1);
    return true;
}

// Every frame copied into the database and the database synced before any frame is overwritten: the WAL then holds
// nothing the database lacks. The truncating checkpoint empties it; closing the connection removes it.
bool ClearWal(sqlite3* handle) {
    int frames = -1, copied = -1;
    if (sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_FULL, &frames, &copied) != SQLITE_OK ||
        frames != copied)
        return false;
    sqlite3_file* file = OpenJournal(handle);
    if (file != nullptr && !OverwriteWhole(file, kWalHeader))
        return false;
    return sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

QString JournalClearing::Sentence() const {
    if (Cleared())
        return {};
    return QStringLiteral("The deleted messages may still be readable on the disk in %1, which could not be "
                          "overwritten.")
        .arg(leftIn);
}

JournalClearing ClearJournal(Database& db, const QString& databasePath) {
    sqlite3* handle = db.Handle();
    JournalClearing clearing;
    if (handle == nullptr)
        return clearing;
    bool wal = false;
    try {
        wal = InWalMode(db);
    } catch (const DatabaseError&) {
        clearing.leftIn = QDir::toNativeSeparators(databasePath + QStringLiteral("-journal"));
        return clearing;
    }
    if (!(wal ? ClearWal(handle) : ClearRollbackJournal(handle)))
        clearing.leftIn =
            QDir::toNativeSeparators(databasePath + (wal ? QStringLiteral("-wal") : QStringLiteral("-journal")));
    return clearing;
}

bool InWalMode(Database& db) {
    Query mode = db.OpenQuery(Statements::kJournalMode);
    return !mode.AtEnd() && mode.ColumnString(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

void ClearRolledBackJournal(Database& db) {
    try {
        if (db.Handle() != nullptr && !InWalMode(db))
            ClearRollbackJournal(db.Handle());
    } catch (const DatabaseError&) {
        // Left as it is: the journal holds only what the database still holds.
    }
}
