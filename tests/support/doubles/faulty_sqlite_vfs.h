#pragma once
// A SQLite file system for tests that fails writes on purpose, as a full or failing disk does.
// It wraps the default VFS and, once installed, is the default itself for the rest of the
// process (connections keep a pointer to their VFS, so it is never taken away), so every
// connection the code under test opens goes through it. Writes (page writes, truncations, syncs and the
// creation of new files) pass until the switch is armed; then, after the given number of writes
// more, each one fails with the chosen result code (SQLITE_FULL, SQLITE_IOERR_WRITE, ...) until
// `heal()`. Reads always work, as they do on a full disk.
//
//     FaultySqliteVfs &disk = FaultySqliteVfs::installed();
//     disk.failWrites(SQLITE_FULL);                  // the disk is full from now on
//     ...
//     disk.heal();                                   // space was freed (also: a test's teardown)
//
// Only the files whose path contains `pathPart` (all files by default) are failed, so a test can
// fill the disk under the cache file alone. Thread-safe: SQLite calls it on its workers.

#include <QString>

#include <atomic>
#include <mutex>
#include <string>

struct sqlite3_vfs;

namespace quillora::test {

class FaultySqliteVfs {
public:
    // Installs it as the default VFS on the first call; healthy until armed.
    static FaultySqliteVfs &installed();
    FaultySqliteVfs(const FaultySqliteVfs &) = delete;
    FaultySqliteVfs &operator=(const FaultySqliteVfs &) = delete;

    // From the write after `passing` more writes on, every write fails with `code`.
    void failWrites(int code, int passing = 0, QString pathPart = {});
    // Writes work again.
    void heal();
    // How many writes failed since the last `failWrites`.
    int failedWrites() const { return m_failed.load(); }

    // Used by the wrapped files: the code a write to `path` must fail with, or 0 to let it pass.
    int takeFailure(const char *path);

private:
    FaultySqliteVfs();

    sqlite3_vfs *m_default = nullptr;
    sqlite3_vfs *m_vfs = nullptr;
    std::mutex m_mutex;
    int m_code = 0;
    int m_passing = 0;
    std::string m_pathPart;
    std::atomic<int> m_failed = 0;
};

} // namespace quillora::test
