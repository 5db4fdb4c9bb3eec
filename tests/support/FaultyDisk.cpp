/*
 * Forwards SQLite's file work to the platform's VFS and refuses some of it while a switch is on.
 * Install copies the platform VFS and replaces its open, delete, access and path functions; Open
 * then gives a file the shared method table, whose functions pass calls on to the wrapped real
 * file. Both switches belong to the whole process and are read when a call arrives. Install has to
 * run before a store is opened under this VFS name.
 */
#include "support/FaultyDisk.h"

#include <sqlite3.h>
#include <atomic>
#include <cstring>

namespace testing_support {
namespace {

// Read on each write, truncate, sync and delete, so it also hits files that are already open.
std::atomic<bool> gFull{false};
// Read only in Open and Delete: a file opened before the switch went on keeps its write access.
std::atomic<bool> gReadOnly{false};
// SQLite keeps the address given at registration, so this has to stay alive as long as it is
// registered.
sqlite3_vfs gVfs;
sqlite3_io_methods gMethods;

// A file of ours wraps the real one, which lives right behind it in the same allocation.
struct FaultyFile {
    sqlite3_file base;
    sqlite3_file* real;
};
// The cast works because base is the first member and so shares the struct's address.
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultyFile*>(f)->real; }
sqlite3_vfs* Platform() { return static_cast<sqlite3_vfs*>(gVfs.pAppData); }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), out, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (gFull) return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (gFull) return SQLITE_FULL;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    if (gFull) return SQLITE_FULL;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<FaultyFile*>(file);
    // The room behind our header comes from the szOsFile that Install sets.
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    if (gReadOnly) {
        if (flags & SQLITE_OPEN_CREATE) return SQLITE_CANTOPEN;  // nothing new can be made on it
        // The access bits are swapped and the other bits kept: 0x102 (main database, read-write)
        // becomes 0x101.
        flags = (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    }
    const int rc = Platform()->xOpen(Platform(), name, ours->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // SQLite calls xClose even after a failed open if pMethods is set; null tells it there is
        // nothing to close.
        ours->base.pMethods = nullptr;
        return rc;
    }
    if (gReadOnly && outFlags) *outFlags = (*outFlags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    ours->base.pMethods = &gMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (gFull || gReadOnly) return SQLITE_IOERR_DELETE;
    return Platform()->xDelete(Platform(), name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return Platform()->xAccess(Platform(), name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return Platform()->xFullPathname(Platform(), name, size, out);
}

}  // namespace

void FaultyDisk::Install() {
    // A repeated call must stop here, since copying over gVfs would wipe the pNext link of a
    // registered VFS.
    if (sqlite3_vfs_find(kName)) return;
    sqlite3_vfs* platform = sqlite3_vfs_find(nullptr);
    gVfs = *platform;  // randomness, sleep, time and the rest are the platform's own
    gVfs.pNext = nullptr;
    gVfs.zName = kName;
    gVfs.pAppData = platform;
    // SQLite allocates this many bytes per file: on a 64-bit build, 16 for our two pointers plus
    // the platform's own size.
    gVfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + platform->szOsFile;
    gVfs.xOpen = Open;
    gVfs.xDelete = Delete;
    gVfs.xAccess = Access;
    gVfs.xFullPathname = FullPathname;
    gMethods = sqlite3_io_methods{};
    // The version also keeps SQLite from calling xFetch and xUnfetch, which stay null.
    gMethods.iVersion = 2;  // shared memory for the write-ahead log; no memory-mapped pages
    gMethods.xClose = Close;
    gMethods.xRead = Read;
    gMethods.xWrite = Write;
    gMethods.xTruncate = Truncate;
    gMethods.xSync = Sync;
    gMethods.xFileSize = FileSize;
    gMethods.xLock = Lock;
    gMethods.xUnlock = Unlock;
    gMethods.xCheckReservedLock = CheckReservedLock;
    gMethods.xFileControl = FileControl;
    gMethods.xSectorSize = SectorSize;
    gMethods.xDeviceCharacteristics = DeviceCharacteristics;
    gMethods.xShmMap = ShmMap;
    gMethods.xShmLock = ShmLock;
    gMethods.xShmBarrier = ShmBarrier;
    gMethods.xShmUnmap = ShmUnmap;
    // The 0 leaves the default VFS as it was, so only databases opened by this name meet the
    // faults.
    sqlite3_vfs_register(&gVfs, 0);
}

void FaultyDisk::SetFull(bool full) { gFull = full; }
void FaultyDisk::SetReadOnly(bool readOnly) { gReadOnly = readOnly; }

}  // namespace testing_support
