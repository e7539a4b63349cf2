#include "features/attachments/data/attachment_saver.h"

#include "core/platform/app_paths.h"
#include "core/platform/platform_exception.h"
#include "core/storage/sqlite_database.h"
#include "core/time/clock.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/data/safe_file_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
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

// Flushes what was written down to the disk.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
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

QString saveInto(const QString &folder, const QString &name, const QByteArray &bytes,
                 qint64 nowMicros)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool split = dot > 0;
    const QString base = split ? name.left(dot) : name;
    const QString extension = split ? name.mid(dot) : QString();
    const auto numbered = [&](const QString &number) {
        return folder + u'/' + base + QStringLiteral(" (") + number + u')' + extension;
    };

    if (writeNew(folder + u'/' + name, bytes))
        return folder + u'/' + name;
    for (int n = 1; n <= kNumberedCandidates; ++n) {
        const QString candidate = numbered(QString::number(n));
        if (writeNew(candidate, bytes))
            return candidate;
    }
    const QString last = numbered(QString::number(nowMicros));
    if (writeNew(last, bytes))
        return last;
    throw AttachmentSaveException(QStringLiteral("every candidate name is taken"));
}

} // namespace

IoAttachmentSaver::IoAttachmentSaver(const AppPaths &paths, Clock &clock)
    : m_paths(paths), m_clock(clock)
{
}

QCoro::Task<QString> IoAttachmentSaver::save(QByteArray bytes, QString fileName,
                                             std::optional<QRectF>, QString)
{
    const QString name = safeFileName(fileName);
    const std::optional<QString> downloads = m_paths.downloads();
    const std::optional<QString> documents = m_paths.documents();
    const qint64 nowMicros = m_clock.now().micros;
    auto job = [bytes = std::move(bytes), name, downloads, documents, nowMicros] {
        return saveInto(chooseFolder(downloads, documents), name, bytes, nowMicros);
    };
    co_return co_await runBlocking(std::move(job));
}

std::unique_ptr<AttachmentSaver> createAttachmentSaver(const AppPaths &paths, Clock &clock)
{
    return std::make_unique<IoAttachmentSaver>(paths, clock);
}

} // namespace quillora
