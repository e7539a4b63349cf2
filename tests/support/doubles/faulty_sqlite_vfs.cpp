/*
 * Registers a SQLite VFS that stands in front of the default one and can inject write errors. The
 * constructor finds the default VFS, stores it in pAppData and registers the wrapper, whose
 * functions forward to it. faultyOpen builds a FaultyFile around the real file object and selects
 * a method table that matches it. From then on faultyWrite asks takeFailure for a result code
 * before it touches the real file. The switch state sits in the single FaultySqliteVfs, under a
 * mutex, because tests set it while SQLite may be writing on other threads.
 */
#include "faulty_sqlite_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace quillora::test {

namespace {

// A file of the wrapping VFS: our header, then the default VFS's own file object.
struct FaultyFile {
    // Must stay the first member: SQLite handles the file as a sqlite3_file pointer, and
    // faultyFileOf casts that same address back.
    sqlite3_file base;
    FaultySqliteVfs *owner;
    char *path; // owned; null for a temporary file without a name
    sqlite3_file *real;
};

FaultyFile *faultyFileOf(sqlite3_file *file)
{
    return reinterpret_cast<FaultyFile *>(file);
}

// The real methods must receive this pointer, not the wrapper's, because they cast it to the
// default VFS's own file type.
sqlite3_file *realOf(sqlite3_file *file)
{
    return faultyFileOf(file)->real;
}

int faultyClose(sqlite3_file *file)
{
    FaultyFile *own = faultyFileOf(file);
    const int rc = own->real->pMethods ? own->real->pMethods->xClose(own->real) : SQLITE_OK;
    // SQLite owns the block that holds both file objects, so the path copy is the only memory to
    // free here.
    sqlite3_free(own->path);
    own->path = nullptr;
    return rc;
}

int faultyRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}

int faultyWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    FaultyFile *own = faultyFileOf(file);
    // Asked before forwarding, so a failed write leaves the real file untouched.
    if (const int code = own->owner->takeFailure(own->path))
        return code;
    return own->real->pMethods->xWrite(own->real, buffer, amount, offset);
}

int faultyTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int faultySync(sqlite3_file *file, int flags)
{
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}

int faultyFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int faultyLock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int faultyUnlock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int faultyCheckReservedLock(sqlite3_file *file, int *reserved)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), reserved);
}

int faultyFileControl(sqlite3_file *file, int op, void *argument)
{
    return realOf(file)->pMethods->xFileControl(realOf(file), op, argument);
}

int faultySectorSize(sqlite3_file *file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int faultyDeviceCharacteristics(sqlite3_file *file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// This and the other shared-memory methods serve WAL mode; SQLite calls them only on files whose
// table has version 2 or higher.
int faultyShmMap(sqlite3_file *file, int page, int size, int extend, void volatile **memory)
{
    return realOf(file)->pMethods->xShmMap(realOf(file), page, size, extend, memory);
}

int faultyShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, count, flags);
}

void faultyShmBarrier(sqlite3_file *file)
{
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}

int faultyShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

// The fetch pair serves memory-mapped reads and is present only in the version 3 table.
int faultyFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, pointer);
}

int faultyUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return realOf(file)->pMethods->xUnfetch(realOf(file), offset, pointer);
}

// Versions 1 to 3 of the methods; each file gets the version its real file has.
const sqlite3_io_methods kMethods[3] = {
    {1, faultyClose, faultyRead, faultyWrite, faultyTruncate, faultySync, faultyFileSize,
     faultyLock, faultyUnlock, faultyCheckReservedLock, faultyFileControl, faultySectorSize,
     faultyDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, faultyClose, faultyRead, faultyWrite, faultyTruncate, faultySync, faultyFileSize,
     faultyLock, faultyUnlock, faultyCheckReservedLock, faultyFileControl, faultySectorSize,
     faultyDeviceCharacteristics, faultyShmMap, faultyShmLock, faultyShmBarrier, faultyShmUnmap,
     nullptr, nullptr},
    {3, faultyClose, faultyRead, faultyWrite, faultyTruncate, faultySync, faultyFileSize,
     faultyLock, faultyUnlock, faultyCheckReservedLock, faultyFileControl, faultySectorSize,
     faultyDeviceCharacteristics, faultyShmMap, faultyShmLock, faultyShmBarrier, faultyShmUnmap,
     faultyFetch, faultyUnfetch},
};

// Forwarded calls pass the default VFS as their first argument, since its functions may read their
// own pAppData, which in the wrapper holds something else.
sqlite3_vfs *defaultOf(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

FaultySqliteVfs *g_owner = nullptr;

int faultyOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags,
               int *outFlags)
{
    sqlite3_vfs *real = defaultOf(vfs);
    FaultyFile *own = faultyFileOf(file);
    // SQLite calls xClose after an open only if pMethods is set, so it stays null until the real
    // open has succeeded.
    own->base.pMethods = nullptr;
    own->owner = g_owner;
    own->path = name ? sqlite3_mprintf("%s", name) : nullptr;
    // The real file object starts right behind the header, in the extra room that szOsFile
    // reserves.
    own->real = reinterpret_cast<sqlite3_file *>(own + 1);
    std::memset(own->real, 0, static_cast<std::size_t>(real->szOsFile));
    // The real VFS gets the original name, not the copy: SQLite's URI parameter lookup works only
    // on the pointer it passed to xOpen.
    const int rc = real->xOpen(real, name, own->real, flags, outFlags);
    if (rc != SQLITE_OK || !own->real->pMethods) {
        // faultyClose will not run for this file, so the path is released here.
        sqlite3_free(own->path);
        own->path = nullptr;
        return rc;
    }
    const int version = own->real->pMethods->iVersion;
    // Versions 1, 2 and 3 map to indexes 0, 1 and 2, and anything newer also uses 2. Offering a
    // higher version than the real file has would let SQLite call methods that file lacks.
    own->base.pMethods = &kMethods[version >= 3 ? 2 : version - 1];
    return rc;
}

int faultyDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    return defaultOf(vfs)->xDelete(defaultOf(vfs), name, syncDir);
}

int faultyAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    return defaultOf(vfs)->xAccess(defaultOf(vfs), name, flags, result);
}

int faultyFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return defaultOf(vfs)->xFullPathname(defaultOf(vfs), name, size, out);
}

void *faultyDlOpen(sqlite3_vfs *vfs, const char *name)
{
    return defaultOf(vfs)->xDlOpen(defaultOf(vfs), name);
}

void faultyDlError(sqlite3_vfs *vfs, int size, char *out)
{
    defaultOf(vfs)->xDlError(defaultOf(vfs), size, out);
}

void (*faultyDlSym(sqlite3_vfs *vfs, void *handle, const char *symbol))(void)
{
    return defaultOf(vfs)->xDlSym(defaultOf(vfs), handle, symbol);
}

void faultyDlClose(sqlite3_vfs *vfs, void *handle)
{
    defaultOf(vfs)->xDlClose(defaultOf(vfs), handle);
}

int faultyRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    return defaultOf(vfs)->xRandomness(defaultOf(vfs), size, out);
}

int faultySleep(sqlite3_vfs *vfs, int microseconds)
{
    return defaultOf(vfs)->xSleep(defaultOf(vfs), microseconds);
}

int faultyCurrentTime(sqlite3_vfs *vfs, double *now)
{
    return defaultOf(vfs)->xCurrentTime(defaultOf(vfs), now);
}

int faultyGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    return defaultOf(vfs)->xGetLastError(defaultOf(vfs), size, out);
}

int faultyCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *now)
{
    return defaultOf(vfs)->xCurrentTimeInt64(defaultOf(vfs), now);
}

} // namespace

FaultySqliteVfs &FaultySqliteVfs::installed()
{
    static FaultySqliteVfs *vfs = new FaultySqliteVfs(); // never removed: connections point at it
    return *vfs;
}

FaultySqliteVfs::FaultySqliteVfs()
{
    // Has to come before the registration below; afterwards this lookup would return the wrapper,
    // which would then forward to itself.
    m_default = sqlite3_vfs_find(nullptr);
    // Version 2 is the first with xCurrentTimeInt64, which the wrapper forwards without a check.
    if (!m_default || m_default->iVersion < 2)
        throw std::runtime_error("no default SQLite file system to wrap");
    // Set before registering, because faultyOpen copies it into files as soon as connections can
    // reach this VFS.
    g_owner = this;
    m_vfs = new sqlite3_vfs{};
    m_vfs->iVersion = 2;
    // SQLite allocates this many bytes per file. With a 32-byte header and a default of 120, it
    // allocates 152.
    m_vfs->szOsFile = static_cast<int>(sizeof(FaultyFile)) + m_default->szOsFile;
    m_vfs->mxPathname = m_default->mxPathname;
    m_vfs->zName = "quillora-faulty";
    m_vfs->pAppData = m_default;
    m_vfs->xOpen = faultyOpen;
    m_vfs->xDelete = faultyDelete;
    m_vfs->xAccess = faultyAccess;
    m_vfs->xFullPathname = faultyFullPathname;
    m_vfs->xDlOpen = faultyDlOpen;
    m_vfs->xDlError = faultyDlError;
    m_vfs->xDlSym = faultyDlSym;
    m_vfs->xDlClose = faultyDlClose;
    m_vfs->xRandomness = faultyRandomness;
    m_vfs->xSleep = faultySleep;
    m_vfs->xCurrentTime = faultyCurrentTime;
    m_vfs->xGetLastError = faultyGetLastError;
    m_vfs->xCurrentTimeInt64 = faultyCurrentTimeInt64;
    // The 1 makes it the default, so connections opened without naming a VFS use it.
    if (sqlite3_vfs_register(m_vfs, 1) != SQLITE_OK)
        throw std::runtime_error("the faulty SQLite file system could not be registered");
}

void FaultySqliteVfs::failWrites(int code, int passing, QString pathPart)
{
    std::lock_guard lock(m_mutex);
    m_code = code;
    m_passing = passing;
    m_pathPart = pathPart.toStdString();
    // Arming starts a new count; heal() leaves the count alone, so a test can still read it after
    // recovery.
    m_failed = 0;
}

void FaultySqliteVfs::heal()
{
    std::lock_guard lock(m_mutex);
    m_code = 0;
    m_passing = 0;
    m_pathPart.clear();
}

int FaultySqliteVfs::takeFailure(const char *path)
{
    std::lock_guard lock(m_mutex);
    if (m_code == 0)
        return 0;
    // Files outside the filter return before the countdown and so use up none of the passing
    // writes. A nameless temporary file fails only when the filter is empty.
    if (!m_pathPart.empty() && (!path || !std::strstr(path, m_pathPart.c_str())))
        return 0;
    // After failWrites(SQLITE_FULL, 2), two matching writes lower m_passing to 1 and 0; the third
    // and later ones return SQLITE_FULL.
    if (m_passing > 0) {
        --m_passing;
        return 0;
    }
    ++m_failed;
    return m_code;
}

} // namespace quillora::test
