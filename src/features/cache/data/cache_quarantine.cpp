#include "features/cache/data/cache_quarantine.h"

#include "core/storage/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillora {

namespace {

const QString kBrokenInfix = QStringLiteral(".broken-");
const QString kSalvagedSuffix = QStringLiteral(".salvaged");
const QString kSideSuffixes[] = {QStringLiteral("-wal"), QStringLiteral("-shm")};

} // namespace

QString quarantineStamp(Instant now)
{
    QString stamp = formatIso8601(now);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return stamp;
}

QString quarantinePathFor(const QString &path, Instant now)
{
    return path + kBrokenInfix + quarantineStamp(now);
}

namespace detail {

void pruneQuarantineNow(const QString &folder, const QString &baseName)
{
    const QDir dir(folder);
    const QString prefix = baseName + kBrokenInfix;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (!name.startsWith(prefix) || name.endsWith(kSideSuffixes[0])
            || name.endsWith(kSideSuffixes[1]) || name.endsWith(kSalvagedSuffix)) {
            continue;
        }
        const QString copy = dir.filePath(name);
        const QString marker = copy + kSalvagedSuffix;
        if (!QFileInfo::exists(marker))
            continue; // its outbox was never carried across: keep it
        for (const QString &companion : {copy + kSideSuffixes[0], copy + kSideSuffixes[1], marker}) {
            if (QFileInfo::exists(companion) && !QFile::remove(companion))
                return;
        }
        if (!QFile::remove(copy))
            return;
    }
}

std::optional<QString> quarantineDatabaseNow(const QString &path, Instant now)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QString target = quarantinePathFor(path, now);
    if (!QFile::rename(path, target))
        return std::nullopt;
    for (const QString &suffix : kSideSuffixes) {
        const QString side = path + suffix;
        if (!QFileInfo::exists(side))
            continue;
        if (!QFile::rename(side, target + suffix))
            QFile::remove(side); // a stale side file must not pair with the fresh database
    }
    const QFileInfo info(path);
    pruneQuarantineNow(info.absolutePath(), info.fileName());
    return target;
}

} // namespace detail

// The file work runs on the thread pool.

QCoro::Task<std::optional<QString>> quarantineDatabase(QString path, Instant now)
{
    co_return co_await runBlocking(
        [path, now] { return detail::quarantineDatabaseNow(path, now); });
}

QCoro::Task<> markQuarantineSalvaged(QString quarantinedPath)
{
    co_await runBlocking([quarantinedPath] {
        QFile marker(quarantinedPath + kSalvagedSuffix);
        if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            marker.flush();
            marker.close();
        }
    });
}

QCoro::Task<> pruneQuarantine(QString folder, QString baseName)
{
    co_await runBlocking([folder, baseName] { detail::pruneQuarantineNow(folder, baseName); });
}

QCoro::Task<> deleteDatabaseFiles(QString path)
{
    co_await runBlocking([path] {
        for (const QString &suffix :
             {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
            const QString file = path + suffix;
            if (QFileInfo::exists(file) && !QFile::remove(file) && suffix.isEmpty())
                throw std::runtime_error("cannot delete the cache database");
        }
    });
}

QCoro::Task<bool> fileExists(QString path)
{
    co_return co_await runBlocking([path] { return QFileInfo::exists(path); });
}

} // namespace quillora
