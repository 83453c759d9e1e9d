/*
 * Wraps SQLite's default file system in a layer that interferes with one write. Open pairs each
 * file with the lower layer's own file object, and the method table then routes SQLite's calls
 * through functions that forward them, while Write alone inspects its data and may apply the
 * fault. The constructor and destructor swap the layer in and out as the default, and Write finds
 * it through a global, so one object may live at a time and every connection opened through it
 * must be closed first.
 */
#include "tests/support/JournalFaults.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>

namespace {

// SQLite's own zeroed rollback journal header is 28 bytes; a clearing writes at least a WAL header's 32.
constexpr int kClearingBytes = 32;

// SQLite keeps pointers to both the VFS and the method table, so the layer has to stay at one
// address while it is registered or has open files.
struct Layer {
    sqlite3_vfs vfs{};
    sqlite3_vfs* below = nullptr;
    JournalFaults::Fault fault = JournalFaults::Fault::FailWrite;
    // Set at the first clearing and not reset, so later clearings go through.
    std::atomic<bool> struck{false};
    sqlite3_io_methods methods{};
};

// xWrite receives only the file, so Write takes the fault and the flag from here.
Layer* current = nullptr;

// A file of the layer, whether it is a journal or WAL; the lower layer's file (szOsFile bytes) follows it.
struct File {
    // Must stay the first member: SQLite's sqlite3_file pointer and our File pointer are cast into
    // each other.
    sqlite3_file base;
    bool journal;
};

sqlite3_file* Below(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(file) + 1);
}

// 32 zero bytes at offset 0 of a WAL match; 28 zero bytes there, or 32 at offset 512, do not, nor
// does any write to the main database.
bool IsClearing(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 offset) {
    if (!reinterpret_cast<File*>(file)->journal || offset != 0 || bytes < kClearingBytes)
        return false;
    const char* begin = static_cast<const char*>(data);
    return std::all_of(begin, begin + bytes, [](char c) { return c == 0; });
}

int Write(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 offset) {
    if (!current->struck.load() && IsClearing(file, data, bytes, offset)) {
        current->struck = true;
        // A refused write leaves the old journal header in the lower file.
        if (current->fault == JournalFaults::Fault::FailWrite)
            return SQLITE_IOERR_WRITE;
        // Written and synced before the announcement, so a parent that kills on reading the word
        // finds the zeros already in the file.
        Below(file)->pMethods->xWrite(Below(file), data, bytes, offset);
        Below(file)->pMethods->xSync(Below(file), SQLITE_SYNC_NORMAL);
        std::printf("clearing\n");
        // Output to a pipe is usually buffered; without the flush the parent would wait for a word
        // that stays in this process.
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
    return Below(file)->pMethods->xWrite(Below(file), data, bytes, offset);
}

// Every other method passes straight down.
int Close(sqlite3_file* f) {
    return Below(f)->pMethods->xClose(Below(f));
}
int Read(sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
    return Below(f)->pMethods->xRead(Below(f), d, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s) {
    return Below(f)->pMethods->xTruncate(Below(f), s);
}
int Sync(sqlite3_file* f, int flags) {
    return Below(f)->pMethods->xSync(Below(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) {
    return Below(f)->pMethods->xFileSize(Below(f), s);
}
int Lock(sqlite3_file* f, int l) {
    return Below(f)->pMethods->xLock(Below(f), l);
}
int Unlock(sqlite3_file* f, int l) {
    return Below(f)->pMethods->xUnlock(Below(f), l);
}
int CheckReservedLock(sqlite3_file* f, int* r) {
    return Below(f)->pMethods->xCheckReservedLock(Below(f), r);
}
int FileControl(sqlite3_file* f, int op, void* a) {
    return Below(f)->pMethods->xFileControl(Below(f), op, a);
}
int SectorSize(sqlite3_file* f) {
    return Below(f)->pMethods->xSectorSize(Below(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Below(f)->pMethods->xDeviceCharacteristics(Below(f));
}
// The WAL index lives in shared memory and does not pass through Write, so clearing it cannot set
// off the fault.
int ShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) {
    return Below(f)->pMethods->xShmMap(Below(f), i, s, e, p);
}
int ShmLock(sqlite3_file* f, int o, int n, int flags) {
    return Below(f)->pMethods->xShmLock(Below(f), o, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Below(f)->pMethods->xShmBarrier(Below(f));
}
int ShmUnmap(sqlite3_file* f, int d) {
    return Below(f)->pMethods->xShmUnmap(Below(f), d);
}

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* layer = static_cast<Layer*>(vfs->pAppData);
    auto* own = reinterpret_cast<File*>(file);
    // SQLite calls xClose even after a failed open if the methods are set, so they stay null
    // unless the lower file has its own to forward to.
    own->base.pMethods = nullptr;
    own->journal = (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
    const int rc = layer->below->xOpen(layer->below, name, Below(file), flags, outFlags);
    if (Below(file)->pMethods != nullptr)
        own->base.pMethods = &layer->methods;
    return rc;
}

// The rest of the file system (names, deletion, time) is the layer below's own.
int Delete(sqlite3_vfs* v, const char* n, int s) {
    // The lower layer is handed itself, not v, because its functions may look for their own data
    // in the VFS they receive.
    auto* b = static_cast<Layer*>(v->pAppData)->below;
    return b->xDelete(b, n, s);
}
int Access(sqlite3_vfs* v, const char* n, int f, int* r) {
    auto* b = static_cast<Layer*>(v->pAppData)->below;
    return b->xAccess(b, n, f, r);
}
int FullPathname(sqlite3_vfs* v, const char* n, int size, char* out) {
    auto* b = static_cast<Layer*>(v->pAppData)->below;
    return b->xFullPathname(b, n, size, out);
}
int Randomness(sqlite3_vfs* v, int n, char* out) {
    auto* b = static_cast<Layer*>(v->pAppData)->below;
    return b->xRandomness(b, n, out);
}
int Sleep(sqlite3_vfs* v, int us) {
    auto* b = static_cast<Layer*>(v->pAppData)->below;
    return b->xSleep(b, us);
}
int CurrentTime(sqlite3_vfs* v, double* t) {
    auto* b = static_cast<Layer*>(v->pAppData)->below;
    return b->xCurrentTime(b, t);
}
int GetLastError(sqlite3_vfs* v, int n, char* out) {
    auto* b = static_cast<Layer*>(v->pAppData)->below;
    return b->xGetLastError(b, n, out);
}
int CurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* t) {
    auto* b = static_cast<Layer*>(v->pAppData)->below;
    return b->xCurrentTimeInt64(b, t);
}

} // namespace

JournalFaults::JournalFaults(Fault fault) {
    auto* layer = new Layer;
    // Looked up before our own registration; afterwards the default would be this layer and the
    // calls would recurse.
    layer->below = sqlite3_vfs_find(nullptr);
    layer->fault = fault;
    // Version 2 includes the shared memory methods that WAL needs; the two nulls are version 3's
    // memory mapping calls, which SQLite then leaves alone.
    layer->methods = {2,
                      &Close,
                      &Read,
                      &Write,
                      &Truncate,
                      &Sync,
                      &FileSize,
                      &Lock,
                      &Unlock,
                      &CheckReservedLock,
                      &FileControl,
                      &SectorSize,
                      &DeviceCharacteristics,
                      &ShmMap,
                      &ShmLock,
                      &ShmBarrier,
                      &ShmUnmap,
                      nullptr,
                      nullptr};
    sqlite3_vfs& vfs = layer->vfs;
    vfs.iVersion = 2;
    // SQLite allocates this much per file: with a 16-byte File and a lower layer asking for 120
    // bytes, 136, the lower object starting at byte 16.
    vfs.szOsFile = int(sizeof(File)) + layer->below->szOsFile;
    vfs.mxPathname = layer->below->mxPathname;
    vfs.zName = "journal-faults";
    vfs.pAppData = layer;
    vfs.xOpen = &Open;
    vfs.xDelete = &Delete;
    vfs.xAccess = &Access;
    vfs.xFullPathname = &FullPathname;
    vfs.xRandomness = &Randomness;
    vfs.xSleep = &Sleep;
    vfs.xCurrentTime = &CurrentTime;
    vfs.xGetLastError = &GetLastError;
    vfs.xCurrentTimeInt64 = &CurrentTimeInt64;
    // Set before registration, so no write can reach the layer while this is null.
    current = layer;
    sqlite3_vfs_register(&vfs, 1);
}

JournalFaults::~JournalFaults() {
    // Unregistered before the delete, since SQLite's list of file systems points into the layer.
    sqlite3_vfs_unregister(&current->vfs);
    // The layer below becomes the default again (it was registered first).
    sqlite3_vfs_register(current->below, 1);
    delete current;
    current = nullptr;
}

bool JournalFaults::Struck() const {
    return current->struck.load();
}
