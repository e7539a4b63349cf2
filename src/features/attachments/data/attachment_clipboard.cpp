/*
 * Copies an attachment to the clipboard by one of two routes, chosen by the MIME type. An image
 * type is decoded and set as a picture; anything else is stashed as a file through the staging
 * folder and offered by its local URL. Both routes wait for background work and then fetch the
 * clipboard again before touching it.
 */
#include "features/attachments/data/attachment_clipboard.h"

#include "core/storage/sqlite_database.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/safe_file_name.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace quillora {

PlatformAttachmentClipboard::PlatformAttachmentClipboard(AttachmentStagingFolder *copies)
    : m_copies(copies)
{
}

QString PlatformAttachmentClipboard::folderIn(const QString &temporary)
{
    return temporary + QStringLiteral("/quillora-clipboard");
}

QCoro::Task<> PlatformAttachmentClipboard::write(QByteArray bytes, QString fileName,
                                                 QString mimeType)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw AttachmentClipboardException::failed();

    if (mimeType.startsWith(QLatin1String("image/"))) {
        // The task owns the bytes by move, so decoding does not depend on this coroutine's
        // parameter.
        auto decode = [bytes = std::move(bytes)] { return QImage::fromData(bytes); };
        const QImage picture = co_await runBlocking(std::move(decode));
        if (picture.isNull())
            throw AttachmentClipboardException::failed();
        // The pointer from before the wait may be stale if the application shut down meanwhile.
        clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            throw AttachmentClipboardException::failed();
        clipboard->setImage(picture);
        co_return;
    }

    AttachmentStagingFolder *copies = m_copies;
    if (!copies)
        throw AttachmentClipboardException::failed();
    std::optional<QString> path;
    try {
        // A runtime error here leaves the path empty and ends in the same failure as a stash
        // without a path; other exceptions pass through.
        path = co_await copies->stashNamed(std::move(bytes), safeFileName(fileName));
    } catch (const std::runtime_error &) {
    }
    if (!path)
        throw AttachmentClipboardException::failed();
    clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw AttachmentClipboardException::failed();
    const QUrl url = QUrl::fromLocalFile(*path);
    auto *data = new QMimeData;
    data->setUrls({url});
    // The clipboard takes ownership of the data object.
    clipboard->setMimeData(data);
    // setMimeData reports no result, so reading the URLs back is how a refusal is noticed.
    const QMimeData *now = clipboard->mimeData();
    if (!now || now->urls() != QList<QUrl>{url})
        throw AttachmentClipboardException::refused();
}

} // namespace quillora
