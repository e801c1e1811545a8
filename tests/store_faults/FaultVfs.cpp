/*
 * Puts a pass-through layer over SQLite's default VFS so tests can make file operations fail on
 * demand. The constructor copies the default VFS's settings into a wrapper and registers it as the
 * new default. Each file opened through it gets a FaultFile header, with the real VFS's file
 * stored right behind it. The read, write, sync and fetch methods check one shared Faults record
 * before they forward to the real file; every other method just forwards. The public setters clear
 * the counters and arm a fault, and heal() disarms them all.
 */
#include "tests/store_faults/FaultVfs.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Fault settings and counters shared by every open file; a code of SQLITE_OK means that fault is
// off.
struct Faults
{
    // The budget is measured against `written`, which sums the writes to every file (database, log
    // and any other) since the counters were last reset.
    qint64 writeBudget = std::numeric_limits<qint64>::max();
    int writeCode = SQLITE_OK;
    int syncCode = SQLITE_OK;
    int readCode = SQLITE_OK;
    qint64 written = 0;
    int raised = 0;
};

Faults faults;
// The VFS that was the default at construction; every forwarded call goes to it.
sqlite3_vfs *real = nullptr;
// Static storage, so connections still holding a pointer to it after the destructor do not point
// at freed memory.
sqlite3_vfs wrapper;
bool registered = false;

// Our part of an open file; SQLite allocates szOsFile bytes for it, and the
// real VFS's own file lies directly behind it.
struct FaultFile
{
    sqlite3_file base;
    sqlite3_file *inner;
    bool mainDatabase;
};

// Valid only after vfsOpen has set `inner`.
sqlite3_file *inner(sqlite3_file *file)
{
    return reinterpret_cast<FaultFile *>(file)->inner;
}

int fileClose(sqlite3_file *file)
{
    return inner(file)->pMethods->xClose(inner(file));
}

int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    // Only files opened as a main database fail; log and journal reads still succeed.
    if (faults.readCode != SQLITE_OK && reinterpret_cast<FaultFile *>(file)->mainDatabase) {
        ++faults.raised;
        return faults.readCode;
    }
    return inner(file)->pMethods->xRead(inner(file), buffer, amount, offset);
}

int fileWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (faults.writeCode != SQLITE_OK) {
        // Example: budget 100, written 90, a 40-byte write leaves left = 10, so 10 bytes reach the
        // real file, written becomes 100 and the code is returned. The next write has left = 0 and
        // fails without writing anything. The result of the partial write is ignored.
        const qint64 left = std::max<qint64>(0, faults.writeBudget - faults.written);
        if (left < amount) {
            // A full disk takes what fits before it refuses the rest.
            if (left > 0)
                inner(file)->pMethods->xWrite(inner(file), buffer, int(left), offset);
            faults.written += left;
            ++faults.raised;
            return faults.writeCode;
        }
    }
    // Counted before forwarding, so a write that the real file rejects is counted too. When no
    // write fault is armed, the budget is never checked.
    faults.written += amount;
    return inner(file)->pMethods->xWrite(inner(file), buffer, amount, offset);
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return inner(file)->pMethods->xTruncate(inner(file), size);
}

int fileSync(sqlite3_file *file, int flags)
{
    // The real sync is skipped entirely, so whether the data is durable is left unknown.
    if (faults.syncCode != SQLITE_OK) {
        ++faults.raised;
        return faults.syncCode;
    }
    return inner(file)->pMethods->xSync(inner(file), flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return inner(file)->pMethods->xFileSize(inner(file), size);
}

int fileLock(sqlite3_file *file, int level)
{
    return inner(file)->pMethods->xLock(inner(file), level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    return inner(file)->pMethods->xUnlock(inner(file), level);
}

int fileCheckReservedLock(sqlite3_file *file, int *result)
{
    return inner(file)->pMethods->xCheckReservedLock(inner(file), result);
}

int fileControl(sqlite3_file *file, int operation, void *argument)
{
    return inner(file)->pMethods->xFileControl(inner(file), operation, argument);
}

int fileSectorSize(sqlite3_file *file)
{
    return inner(file)->pMethods->xSectorSize(inner(file));
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    return inner(file)->pMethods->xDeviceCharacteristics(inner(file));
}

int fileShmMap(sqlite3_file *file, int page, int pageSize, int extend, void volatile **memory)
{
    return inner(file)->pMethods->xShmMap(inner(file), page, pageSize, extend, memory);
}

int fileShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    return inner(file)->pMethods->xShmLock(inner(file), offset, count, flags);
}

void fileShmBarrier(sqlite3_file *file)
{
    inner(file)->pMethods->xShmBarrier(inner(file));
}

int fileShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return inner(file)->pMethods->xShmUnmap(inner(file), deleteFlag);
}

int fileFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    // Reads through memory mapping would bypass the read faults.
    if (faults.readCode != SQLITE_OK) {
        *pointer = nullptr;
        // A null pointer with SQLITE_OK makes SQLite fall back to xRead, which goes through the
        // read fault.
        return SQLITE_OK;
    }
    return inner(file)->pMethods->xFetch(inner(file), offset, amount, pointer);
}

int fileUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return inner(file)->pMethods->xUnfetch(inner(file), offset, pointer);
}

const sqlite3_io_methods methods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

int vfsOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *ours = reinterpret_cast<FaultFile *>(file);
    ours->base.pMethods = nullptr;
    // The real file occupies the bytes right after the header; szOsFile at construction reserves
    // room for both.
    ours->inner = reinterpret_cast<sqlite3_file *>(ours + 1);
    ours->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // The real VFS's file methods stay in force; the wrapper table is installed only if the open
    // succeeds and sets them.
    const int result = real->xOpen(real, name, ours->inner, flags, outFlags);
    // SQLite closes a file only when its methods are set.
    if (result == SQLITE_OK && ours->inner->pMethods)
        ours->base.pMethods = &methods;
    return result;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDirectory)
{
    return real->xDelete(real, name, syncDirectory);
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return real->xAccess(real, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return real->xFullPathname(real, name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return real->xDlOpen(real, name);
}

void vfsDlError(sqlite3_vfs *, int size, char *message)
{
    real->xDlError(real, size, message);
}

void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return real->xDlSym(real, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *, void *handle)
{
    real->xDlClose(real, handle);
}

int vfsRandomness(sqlite3_vfs *, int size, char *out)
{
    return real->xRandomness(real, size, out);
}

int vfsSleep(sqlite3_vfs *, int microseconds)
{
    return real->xSleep(real, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *, double *time)
{
    return real->xCurrentTime(real, time);
}

int vfsGetLastError(sqlite3_vfs *, int size, char *message)
{
    return real->xGetLastError(real, size, message);
}

int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *time)
{
    return real->xCurrentTimeInt64(real, time);
}

// Every setter calls this, so bytesWritten() and faultsRaised() count from the most recent arming.
// Setters do not clear faults armed earlier; only heal() does.
void resetCounters()
{
    faults.written = 0;
    faults.raised = 0;
}

} // namespace

FaultVfs::FaultVfs()
{
    // All state is namespace-global, so a second instance would overwrite `real` with the wrapper
    // itself.
    if (registered)
        throw std::logic_error("one FaultVfs at a time");
    // Required before sqlite3_vfs_find can return the default VFS.
    sqlite3_initialize();
    real = sqlite3_vfs_find(nullptr);
    // Zero-initialising leaves every member not assigned below null, including the version-3
    // system-call hooks.
    wrapper = sqlite3_vfs{};
    // Version 2 is the first that includes xCurrentTimeInt64.
    wrapper.iVersion = 2;
    wrapper.szOsFile = int(sizeof(FaultFile)) + real->szOsFile;
    wrapper.mxPathname = real->mxPathname;
    wrapper.zName = "qelvio-faults";
    wrapper.xOpen = vfsOpen;
    wrapper.xDelete = vfsDelete;
    wrapper.xAccess = vfsAccess;
    wrapper.xFullPathname = vfsFullPathname;
    wrapper.xDlOpen = vfsDlOpen;
    wrapper.xDlError = vfsDlError;
    wrapper.xDlSym = vfsDlSym;
    wrapper.xDlClose = vfsDlClose;
    wrapper.xRandomness = vfsRandomness;
    wrapper.xSleep = vfsSleep;
    wrapper.xCurrentTime = vfsCurrentTime;
    wrapper.xGetLastError = vfsGetLastError;
    wrapper.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    faults = Faults{};
    // The second argument makes it the default VFS, so connections that name no VFS use it.
    sqlite3_vfs_register(&wrapper, 1);
    registered = true;
}

FaultVfs::~FaultVfs()
{
    // Connections still open keep a pointer to the wrapper; the tests close
    // theirs first, and the wrapper's storage outlives the instance anyway.
    sqlite3_vfs_unregister(&wrapper);
    // Makes the saved VFS the default again.
    sqlite3_vfs_register(real, 1);
    faults = Faults{};
    registered = false;
}

void FaultVfs::failWritesAfter(qint64 bytes, int code)
{
    resetCounters();
    // The budget counts from zero because resetCounters() cleared `written` just above.
    faults.writeBudget = bytes;
    faults.writeCode = code;
}

void FaultVfs::failSyncs(int code)
{
    resetCounters();
    faults.syncCode = code;
}

void FaultVfs::failDatabaseReads(int code)
{
    resetCounters();
    faults.readCode = code;
}

void FaultVfs::heal()
{
    resetCounters();
    faults.writeBudget = std::numeric_limits<qint64>::max();
    faults.writeCode = SQLITE_OK;
    faults.syncCode = SQLITE_OK;
    faults.readCode = SQLITE_OK;
}

qint64 FaultVfs::bytesWritten() const
{
    return faults.written;
}

int FaultVfs::faultsRaised() const
{
    return faults.raised;
}
