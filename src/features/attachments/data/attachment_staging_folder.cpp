/*
 * Keeps a private folder of client-made files: writes new ones under fresh names, flushes them,
 * deletes them singly and clears out stale ones. Both ways of writing prepare the folder first, so
 * calling `ensure` beforehand is optional. Jobs for `runBlocking` capture copies of the path and
 * arguments and do not touch the object. The writing jobs report failure as an empty path, which
 * becomes an exception after the await. `makeDurable` and `release` first ask `owns`, which
 * compares paths as text against the normalised folder path.
 */
#include "features/attachments/data/attachment_staging_folder.h"

#include "core/identity/uuid_v7_generator.h"
#include "core/storage/file_sync.h"
#include "core/storage/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quillora {

namespace {

constexpr auto kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A folder someone else made in a shared place (the temporary folder) could be read or
// swapped by them: an existing folder must be a real folder of this user, not a link.
bool ensureFolder(const QString &path)
{
    // QFileInfo follows links, so a link to a folder also passes `isDir`; the separate `isSymLink`
    // test is what rejects it.
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!QDir().mkpath(path))
            return false;
    } else if (info.isSymLink() || !info.isDir()) {
        return false;
    }
#ifdef Q_OS_UNIX
    if (QFileInfo(path).ownerId() != ::getuid())
        return false;
#endif
    // Runs for new and existing folders alike, because `mkpath` alone leaves the mode to the
    // process defaults.
    return QFile::setPermissions(path, kPrivate);
}

} // namespace

// The path is made absolute and clean once, since `owns` compares it character by character; a
// trailing slash or ".." left in it would make each comparison fail.
AttachmentStagingFolder::AttachmentStagingFolder(QString path, Clock &clock)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath())), m_clock(clock)
{
}

QCoro::Task<> AttachmentStagingFolder::ensure()
{
    const QString path = m_path;
    const bool ready = co_await runBlocking([path] { return ensureFolder(path); });
    if (!ready)
        throw std::runtime_error("the private upload folder could not be prepared");
}

QCoro::Task<QString> AttachmentStagingFolder::stash(QByteArray bytes, QString suffix)
{
    const QString folder = m_path;
    // Only a plain extension is kept from the suffix: no separators, no climbing.
    QString cleanSuffix;
    // Dropping separators keeps the name a single path component: "/../x.png" becomes "..x.png",
    // which is harmless after the UUID. At most 16 characters of the result are used.
    for (const QChar c : suffix) {
        if (c.isLetterOrNumber() || c == QLatin1Char('.'))
            cleanSuffix += c;
    }
    const QString name = newUuidV7() + cleanSuffix.left(16);
    const QString written = co_await runBlocking([folder, name, bytes]() -> QString {
        if (!ensureFolder(folder))
            return {};
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return {};
        if (file.write(bytes) != bytes.size()) {
            file.remove();
            return {};
        }
        file.close();
        return file.fileName();
    });
    if (written.isEmpty())
        throw std::runtime_error("the file could not be stashed for the upload");
    co_return written;
}

QCoro::Task<QString> AttachmentStagingFolder::stashNamed(QByteArray bytes, QString name)
{
    const QString folder = m_path;
    const QString subfolder = newUuidV7();
    const QString written = co_await runBlocking([folder, subfolder, name, bytes]() -> QString {
        // The name is used unchanged, so one that could leave the subfolder is refused here
        // instead of being repaired.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name == QStringLiteral(".") || name == QStringLiteral("..") || !ensureFolder(folder))
            return {};
        const QString own = folder + QLatin1Char('/') + subfolder;
        // mkdir fails when the entry exists: nobody's folder or link is taken over.
        if (!QDir(folder).mkdir(subfolder) || !QFile::setPermissions(own, kPrivate))
            return {};
        QFile file(own + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(bytes) != bytes.size()) {
            file.remove();
            // `rmdir` removes only an empty folder, so the partial file has to go first.
            QDir(folder).rmdir(subfolder);
            return {};
        }
        file.close();
        return file.fileName();
    });
    if (written.isEmpty())
        throw std::runtime_error("the copy could not be written to the private folder");
    co_return written;
}

QCoro::Task<> AttachmentStagingFolder::makeDurable(QString locator)
{
    if (!owns(locator))
        throw std::runtime_error("the file is not one of the private folder's");
    const QString folder = m_path;
    const bool synced = co_await runBlocking([locator, folder] {
        // ExistingOnly makes a vanished file a failure; ReadWrite alone would create an empty one
        // in its place and flush that.
        QFile file(locator);
        return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && syncToDisk(file)
               && syncFolderToDisk(folder);
    });
    if (!synced)
        throw std::runtime_error("the staged file could not be written through to the disk");
}

bool AttachmentStagingFolder::owns(const QString &locator) const
{
    if (locator.isEmpty())
        return false;
    // Cleaning resolves ".." before the parent is compared, so "<folder>/../x" is not owned. The
    // file need not exist. A path from `stashNamed` has the subfolder as its parent and is not
    // owned either, so `release` leaves it and `sweep` clears it by age.
    const QFileInfo info(QDir::cleanPath(QFileInfo(locator).absoluteFilePath()));
    return info.absolutePath() == m_path && info.fileName() != QStringLiteral(".")
           && info.fileName() != QStringLiteral("..");
}

QCoro::Task<> AttachmentStagingFolder::release(QString locator)
{
    if (!owns(locator))
        co_return;
    co_await runBlocking([locator] { QFile::remove(locator); });
}

QCoro::Task<int> AttachmentStagingFolder::sweep(QSet<QString> keep)
{
    const QString folder = m_path;
    const QDateTime before = (m_clock.now() - kStaleAfter).toDateTime();
    QSet<QString> kept;
    // Normalised like the listed entries, as the lookup below is an exact text match.
    for (const QString &locator : keep)
        kept.insert(QDir::cleanPath(QFileInfo(locator).absoluteFilePath()));
    co_return co_await runBlocking([folder, before, kept] {
        int removed = 0;
        const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden
                                                        | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QString path = entry.absoluteFilePath();
            if (kept.contains(path))
                continue;
            // A link goes as a link, whatever it points at (and however old that is).
            if (!entry.isSymLink() && entry.lastModified() >= before)
                continue;
            // `isDir` is also true for a link to a folder; without the link test the recursive
            // removal would empty the link's target.
            const bool gone = entry.isDir() && !entry.isSymLink()
                ? QDir(path).removeRecursively()
                : QFile::remove(path);
            if (gone)
                ++removed;
        }
        return removed;
    });
}

} // namespace quillora
