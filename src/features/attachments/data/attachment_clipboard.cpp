#include "features/attachments/data/attachment_clipboard.h"

#include "core/platform/app_paths.h"
#include "core/storage/sqlite_database.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/data/safe_file_name.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSaveFile>

namespace quillora {

namespace {

// Writes the copy and gives its path; none when it cannot be written.
std::optional<QString> writeCopy(const QString &folder, const QString &name,
                                 const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString path = folder + u'/' + name;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    return path;
}

} // namespace

PlatformAttachmentClipboard::PlatformAttachmentClipboard(const AppPaths &paths) : m_paths(paths) {}

QCoro::Task<> PlatformAttachmentClipboard::write(QByteArray bytes, QString fileName,
                                                 QString mimeType)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw AttachmentClipboardException::failed();

    if (mimeType.startsWith(QLatin1String("image/"))) {
        auto decode = [bytes = std::move(bytes)] { return QImage::fromData(bytes); };
        const QImage picture = co_await runBlocking(std::move(decode));
        if (picture.isNull())
            throw AttachmentClipboardException::failed();
        clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            throw AttachmentClipboardException::failed();
        clipboard->setImage(picture);
        co_return;
    }

    const std::optional<QString> temporary = m_paths.temporary();
    if (!temporary || temporary->isEmpty())
        throw AttachmentClipboardException::failed();
    auto job = [folder = *temporary + QStringLiteral("/quillora-clipboard"),
                name = safeFileName(fileName), bytes = std::move(bytes)] {
        return writeCopy(folder, name, bytes);
    };
    const std::optional<QString> path = co_await runBlocking(std::move(job));
    if (!path)
        throw AttachmentClipboardException::failed();
    clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw AttachmentClipboardException::failed();
    const QUrl url = QUrl::fromLocalFile(*path);
    auto *data = new QMimeData;
    data->setUrls({url});
    clipboard->setMimeData(data);
    const QMimeData *now = clipboard->mimeData();
    if (!now || now->urls() != QList<QUrl>{url})
        throw AttachmentClipboardException::refused();
}

} // namespace quillora
