#include "features/attachments/data/attachment_saver.h"

#include "core/platform/app_paths.h"
#include "core/platform/file_origin_marker.h"
#include "core/platform/platform_exception.h"
#include "core/storage/sqlite_database.h"
#include "core/time/clock.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "core/storage/file_sync.h"
#include "features/attachments/data/safe_file_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quillora {

namespace {

constexpr int kNumberedCandidates = 999;

// The folder to save into: the downloads folder when there is one and it can be made, else
// "Quillora" in the documents folder.
QString chooseFolder(const std::optional<QString> &downloads,
                     const std::optional<QString> &documents)
{
    if (downloads && !downloads->isEmpty() && QDir().mkpath(*downloads))
        return *downloads;
    if (!documents || documents->isEmpty())
        throw PlatformException(QStringLiteral("missing_documents_folder"),
                                QStringLiteral("the platform has no documents folder"));
    const QString fallback = *documents + QStringLiteral("/Quillora");
    if (!QDir().mkpath(fallback))
        throw AttachmentSaveException(QStringLiteral("cannot create the folder"));
    return fallback;
}

bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Writes `bytes` into a new file `path`. False when the name is taken (also by a dangling link);
// AttachmentSaveException for any other failure, after removing what was begun.
bool writeNew(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (isTaken(path))
            return false;
        throw AttachmentSaveException(file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !syncToDisk(file)) {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        throw AttachmentSaveException(reason);
    }
    file.close();
    return true;
}

// Moves the file `from` to the new name `to` in the same folder unless `to` is taken (also by a
// dangling link): false then. Never replaces or writes through what is there.
bool renameNew(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return false;
    throw AttachmentSaveException(qt_error_string(int(error)));
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                    RENAME_NOREPLACE)
        == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // File systems without the exclusive rename take the link below.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        throw AttachmentSaveException(qt_error_string(errno));
#endif
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    throw AttachmentSaveException(qt_error_string(errno));
#endif
}

// The first name of `name` in `folder` that `claim` takes: "report.pdf", then "report (1).pdf"
// ... "report (999).pdf", then "report (<microseconds>).pdf". `claim` answers false for a name
// that is taken and throws for any other failure.
template<typename Claim>
QString firstFreeName(const QString &folder, const QString &name, qint64 nowMicros, Claim claim)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool split = dot > 0;
    const QString base = split ? name.left(dot) : name;
    const QString extension = split ? name.mid(dot) : QString();
    const auto numbered = [&](const QString &number) {
        return folder + u'/' + base + QStringLiteral(" (") + number + u')' + extension;
    };

    if (claim(folder + u'/' + name))
        return folder + u'/' + name;
    for (int n = 1; n <= kNumberedCandidates; ++n) {
        const QString candidate = numbered(QString::number(n));
        if (claim(candidate))
            return candidate;
    }
    const QString last = numbered(QString::number(nowMicros));
    if (claim(last))
        return last;
    throw AttachmentSaveException(QStringLiteral("every candidate name is taken"));
}

QString saveInto(const QString &folder, const QString &name, const QByteArray &bytes,
                 qint64 nowMicros)
{
    return firstFreeName(folder, name, nowMicros,
                         [&bytes](const QString &candidate) { return writeNew(candidate, bytes); });
}

// Gives the finished download its name; it is removed when no name can be given.
QString placeInto(const QString &folder, const QString &name, const QString &downloaded,
                  qint64 nowMicros)
{
    try {
        return firstFreeName(folder, name, nowMicros, [&downloaded](const QString &candidate) {
            return renameNew(downloaded, candidate);
        });
    } catch (...) {
        QFile::remove(downloaded);
        throw;
    }
}

} // namespace

IoAttachmentSaver::IoAttachmentSaver(const AppPaths &paths, Clock &clock,
                                     std::shared_ptr<const FileOriginMarker> marker)
    : m_paths(paths), m_clock(clock), m_marker(std::move(marker))
{
}

QCoro::Task<QString> IoAttachmentSaver::save(QByteArray bytes, QString fileName,
                                             std::optional<QRectF>, QString, QUrl source)
{
    const QString name = safeFileName(fileName);
    const std::optional<QString> downloads = m_paths.downloads();
    const std::optional<QString> documents = m_paths.documents();
    const qint64 nowMicros = m_clock.now().micros;
    auto job = [bytes = std::move(bytes), name, downloads, documents, nowMicros,
                marker = m_marker, source = std::move(source)] {
        const QString path = saveInto(chooseFolder(downloads, documents), name, bytes, nowMicros);
        marker->mark(path, source); // a file system without the mark still keeps the file
        return path;
    };
    co_return co_await runBlocking(std::move(job));
}

QCoro::Task<QString> IoAttachmentSaver::saveFolder()
{
    auto choose = [downloads = m_paths.downloads(), documents = m_paths.documents()] {
        return chooseFolder(downloads, documents);
    };
    co_return co_await runBlocking(std::move(choose));
}

QCoro::Task<QString> IoAttachmentSaver::place(QString downloaded, QString fileName, QUrl source)
{
    auto job = [downloaded, name = safeFileName(fileName), nowMicros = m_clock.now().micros,
                marker = m_marker, source = std::move(source)] {
        // Marked before it takes its name (the mark moves with it), so the named file never
        // lacks it; a file system without the mark still keeps the file.
        marker->mark(downloaded, source);
        return placeInto(QFileInfo(downloaded).absolutePath(), name, downloaded, nowMicros);
    };
    co_return co_await runBlocking(std::move(job));
}

std::unique_ptr<IoAttachmentSaver> createAttachmentSaver(const AppPaths &paths, Clock &clock)
{
    return std::make_unique<IoAttachmentSaver>(paths, clock, createFileOriginMarker());
}

} // namespace quillora
