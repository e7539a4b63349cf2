#include "features/cache/data/cache_locator.h"

#include "core/storage/sqlite_database.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace quillora {

QCoro::Task<CacheLocation> locateDatabase(QString name)
{
    // Named before it is awaited: GCC 12 destroys a lambda temporary inside co_await twice.
    auto locate = [name] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (folder.isEmpty())
            throw std::runtime_error("no application-support folder");
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the application-support folder");
        CacheLocation location;
        location.path = QDir(folder).filePath(name);
        return location;
    };
    co_return co_await runBlocking(std::move(locate));
}

} // namespace quillora
