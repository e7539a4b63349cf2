/*
 * Moves a damaged database out of the way under a time-stamped name, together with its SQLite side
 * files, and deletes such copies once their rows are known to live elsewhere. The folder itself
 * holds all the state: a copy's name gives its origin and age, and an empty `.salvaged` file
 * beside it tells that it may go. Quarantining ends with a prune of the same folder. The blocking
 * bodies sit in `detail`; the coroutines run them on the thread pool with arguments captured by
 * value.
 */
#include "features/cache/data/cache_quarantine.h"

#include "core/storage/file_sync.h"
#include "core/storage/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillora {

namespace {

// Copies are found again only by these name parts, so changing one would orphan the copies and
// markers already on users' disks.
const QString kBrokenInfix = QStringLiteral(".broken-");
const QString kSalvagedSuffix = QStringLiteral(".salvaged");
// SQLite appends these to the database's file name, so a copy opens with its log only while both
// share the same base. Index 0 is the log and 1 the shared-memory index; the code below relies on
// that order.
const QString kSideSuffixes[] = {QStringLiteral("-wal"), QStringLiteral("-shm")};
const QString kDamagedSuffix = QStringLiteral(".damaged");

} // namespace

QString damageMarkerPath(const QString &path)
{
    return path + kDamagedSuffix;
}

QString quarantineStamp(Instant now)
{
    QString stamp = formatIso8601(now);
    // Windows does not allow a colon in a file name.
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
        // For the base name `cache.db` this lets `cache.db.broken-S` through and skips
        // `cache.db.broken-S-wal`, `-shm` and `.salvaged`, which are handled together with their
        // copy.
        if (!name.startsWith(prefix) || name.endsWith(kSideSuffixes[0])
            || name.endsWith(kSideSuffixes[1]) || name.endsWith(kSalvagedSuffix)) {
            continue;
        }
        const QString copy = dir.filePath(name);
        const QString marker = copy + kSalvagedSuffix;
        if (!QFileInfo::exists(marker))
            continue; // its outbox was never carried across: keep it
        // The marker goes after the side files: when a side file cannot be removed, the copy still
        // counts as salvaged and the next prune tries again.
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
    // QFile::rename never overwrites, so a copy that already has this name makes the move fail and
    // both files stay as they were. No connection may still have the database open here.
    if (!QFile::rename(path, target))
        return std::nullopt;
    // The write-ahead log may hold committed rows the file does not have yet: it goes with the
    // file or the file comes back, never apart (nor deleted). The shared-memory index is
    // rebuilt from the log, so it may go.
    const QString log = path + kSideSuffixes[0];
    if (QFileInfo::exists(log) && !QFile::rename(log, target + kSideSuffixes[0])) {
        QFile::rename(target, path);
        return std::nullopt;
    }
    const QString index = path + kSideSuffixes[1];
    if (QFileInfo::exists(index) && !QFile::rename(index, target + kSideSuffixes[1]))
        QFile::remove(index); // a stale index must not pair with the fresh database
    // Only the folder and name are taken from `path`, so it does not matter that the file has just
    // moved. The new copy survives this prune because it has no marker yet.
    const QFileInfo info(path);
    pruneQuarantineNow(info.absolutePath(), info.fileName());
    return target;
}

QStringList unsalvagedCopiesNow(const QString &path)
{
    const QFileInfo info(path);
    const QDir dir(info.absolutePath());
    const QString prefix = info.fileName() + kBrokenInfix;
    QStringList copies;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!name.startsWith(prefix) || name.endsWith(kSideSuffixes[0])
            || name.endsWith(kSideSuffixes[1]) || name.endsWith(kSalvagedSuffix)) {
            continue;
        }
        // Only the main file is listed; its log, if there is one, lies beside it under the same
        // name plus `-wal`.
        const QString copy = dir.filePath(name);
        if (!QFileInfo::exists(copy + kSalvagedSuffix))
            copies << copy;
    }
    return copies; // by name, so oldest first
}

void markDamagedNow(const QString &path)
{
    QFile marker(damageMarkerPath(path));
    // The marker's existence is all that counts, so further damage reports in the same run end
    // here without another disk sync.
    if (marker.exists())
        return;
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        syncToDisk(marker);
        marker.close();
    }
}

} // namespace detail

// The file work runs on the thread pool.

QCoro::Task<std::optional<QString>> quarantineDatabase(QString path, Instant now)
{
    co_return co_await runBlocking(
        [path, now] { return detail::quarantineDatabaseNow(path, now); });
}

// Call this only after the copy's outbox rows are stored elsewhere: from then on a prune may
// delete the copy for good. If the marker cannot be written, the copy is kept and listed as
// unsalvaged again.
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

QCoro::Task<QStringList> unsalvagedQuarantineCopies(QString path)
{
    co_return co_await runBlocking([path] { return detail::unsalvagedCopiesNow(path); });
}

QCoro::Task<> removeDamageMarker(QString path)
{
    // A marker that does not exist is no failure; the result of the removal is not looked at.
    co_await runBlocking([path] { QFile::remove(damageMarkerPath(path)); });
}

QCoro::Task<> pruneQuarantine(QString folder, QString baseName)
{
    co_await runBlocking([folder, baseName] { detail::pruneQuarantineNow(folder, baseName); });
}

QCoro::Task<bool> fileExists(QString path)
{
    co_return co_await runBlocking([path] { return QFileInfo::exists(path); });
}

} // namespace quillora
