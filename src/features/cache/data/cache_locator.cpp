/*
 * Resolves the application-support folder on the calling thread, creates it on a worker thread and
 * joins the database name to it; an exception thrown on the worker reaches whoever awaits the
 * task.
 */
#include "features/cache/data/cache_locator.h"

#include "core/storage/sqlite_database.h"

#include <QDir>

#include <stdexcept>

namespace quillora {

QCoro::Task<CacheLocation> locateDatabase(AppPaths paths, QString name)
{
    const std::optional<QString> folder = paths.applicationSupport();
    co_return co_await runBlocking([folder, name] {
        if (!folder || folder->isEmpty())
            throw std::runtime_error("no application-support folder");
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(*folder))
            throw std::runtime_error("cannot create the application-support folder");
        return CacheLocation{QDir(*folder).filePath(name)};
    });
}

CacheLocator databaseLocator(AppPaths paths)
{
    return [paths = std::move(paths)](QString name) {
        return locateDatabase(paths, std::move(name));
    };
}

} // namespace quillora
