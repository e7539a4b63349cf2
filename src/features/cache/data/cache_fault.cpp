/*
 * Sorts a failed opening into keeping the cache file or moving it aside, and names the kept cases
 * for diagnostics. Only Disk keeps the file, so a code missing from that list costs the cache its
 * current file.
 */
#include "features/cache/data/cache_fault.h"

#include "core/storage/sqlite_connection.h"

#include <sqlite3.h>

namespace quillora {

// `failure` must hold an exception: rethrowing a null pointer is undefined.
CacheFault classifyCacheFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CacheDamagedException &) {
        return CacheFault::Damage;
    } catch (const SqliteException &error) {
        if (isDamageCode(error.code()))
            return CacheFault::Damage;
        // The low byte is the primary code: 266 (SQLITE_IOERR_READ) & 0xff gives 10, SQLITE_IOERR,
        // so extended codes need no cases of their own.
        switch (error.code() & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_PERM:
        case SQLITE_INTERRUPT:
        case SQLITE_ABORT:
        case SQLITE_NOLFS:
        case SQLITE_AUTH:
            return CacheFault::Disk;
        default:
            return CacheFault::Misfit;
        }
    } catch (...) {
        return CacheFault::Misfit;
    }
}

QString diskFaultReason(std::optional<int> sqliteCode)
{
    // Without a code the fault counts as SQLITE_IOERR, which falls to the default, "disk_error".
    switch (sqliteCode.value_or(SQLITE_IOERR) & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("disk_full");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("busy");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("read_only");
    case SQLITE_CANTOPEN:
        return QStringLiteral("cannot_open");
    case SQLITE_NOMEM:
        return QStringLiteral("no_memory");
    default:
        return QStringLiteral("disk_error");
    }
}

} // namespace quillora
