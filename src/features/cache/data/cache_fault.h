#pragma once
// What a failure met while opening the cache file says about the file: a fault of the disk or
// of the moment leaves the file as it is (it may be whole, and hold unsent work); only a damaged
// file, or one that cannot be this build's cache, is moved aside.

#include <QString>

#include <exception>
#include <stdexcept>
#include <optional>

namespace quillora {

enum class CacheFault {
    Disk,   // full, failing reads or writes, busy, locked, read-only, out of memory
    Damage, // corrupt or not a database, or a failed integrity check
    Misfit, // whole but not a usable cache: tables missing, a migration the file refuses
};

CacheFault classifyCacheFailure(const std::exception_ptr &failure);

// The reason of a disk fault as diagnostics name it: "disk_full", "busy", "read_only",
// "cannot_open", "no_memory" or "disk_error".
QString diskFaultReason(std::optional<int> sqliteCode);

// A failed integrity check ("PRAGMA quick_check" found the file damaged).
class CacheDamagedException : public std::runtime_error {
public:
    explicit CacheDamagedException(const QString &finding)
        : std::runtime_error(("the cache file is damaged: " + finding).toStdString())
    {
    }
};

} // namespace quillora
