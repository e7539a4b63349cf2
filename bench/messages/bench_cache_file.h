#pragma once
// The cache file of a benchmark: a temporary folder on memory-backed storage when the machine
// has it, and the cache database opened there.

#include "features/cache/data/cache_database.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace quillora::bench_support {

inline QCoro::Task<CacheLocation> locateIn(QString folder, QString name)
{
    co_return CacheLocation{QDir(folder).filePath(name)};
}

// A temporary folder named after the benchmark.
inline QString folderTemplate(const QString &name)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                    : QDir::tempPath();
    return base + QStringLiteral("/quillora-") + name + QStringLiteral("-XXXXXX");
}

// Opens the cache database in `dir`; a benchmark without one cannot run.
inline std::shared_ptr<CacheDatabase> openCache(const QTemporaryDir &dir, Clock &clock)
{
    const QString folder = dir.path();
    const CacheLocator locator = [folder](QString name) { return locateIn(folder, name); };
    auto cache = QCoro::waitFor(CacheDatabase::open(locator, clock));
    if (!cache)
        std::abort();
    return cache;
}

} // namespace quillora::bench_support
