/*
 * Turns the clipboard's content into picked files in two stages: the local files first, and the
 * picture only when no path yields a file. The paths and the picture are copied out before the
 * first suspension, and the pool jobs work on those copies alone. A picture is encoded or
 * measured, then stashed, and a step that yields nothing ends the read with an empty list.
 */
#include "features/attachments/data/platform_clipboard_attachments.h"

#include "core/storage/sqlite_database.h"
#include "features/attachments/data/picked_bytes.h"
#include "features/attachments/domain/mime_type_of.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace quillora {

namespace {

QStringList clipboardFilePaths(const QMimeData &data)
{
    QStringList paths;
    if (!data.hasUrls())
        return paths;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

QByteArray encodePng(const QImage &picture)
{
    // An empty array stands for a failed encoding; read() turns it into an empty list.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

PlatformClipboardAttachments::PlatformClipboardAttachments(AttachmentStagingFolder *staging)
    : m_staging(staging)
{
}

QCoro::Task<QList<PickedFile>> PlatformClipboardAttachments::read()
{
    auto *staging = m_staging;
    // The clipboard belongs to the UI thread: what it holds is copied out here, and everything
    // that touches the disk or encodes runs on the pool.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        co_return QList<PickedFile>();
    // The mime data belongs to the clipboard and may be replaced while this coroutine is
    // suspended, so nothing after the first co_await touches it.
    const QStringList paths = clipboardFilePaths(*data);
    // A picture offered as PNG bytes is kept as it is (no decoding here, no encoding again);
    // any other picture is taken as an image and encoded as PNG off this thread.
    QByteArray offeredPng;
    QImage picture;
    if (data->hasFormat(QStringLiteral("image/png")))
        offeredPng = data->data(QStringLiteral("image/png"));
    else if (data->hasImage())
        picture = qvariant_cast<QImage>(data->imageData());

    if (!paths.isEmpty()) {
        auto describe = [paths] {
            QList<PickedFile> files;
            for (const QString &path : paths) {
                if (auto file = describeLocalFile(path))
                    files.append(*file);
            }
            return files;
        };
        const QList<PickedFile> files = co_await runBlocking(std::move(describe));
        // When no path could be described, the read goes on to the picture copied earlier.
        if (!files.isEmpty())
            co_return files;
    }

    if (picture.isNull() && offeredPng.isEmpty())
        co_return QList<PickedFile>();
    struct Encoded {
        QByteArray bytes;
        QSize size;
    };
    auto encode = [picture, offeredPng]() -> Encoded {
        // Offered PNG bytes are only measured. If no dimensions can be read from them, the empty
        // result makes the read end without a file.
        if (!offeredPng.isEmpty()) {
            const auto size = pickedImageDimensions(QString(), QStringLiteral("image/png"), offeredPng);
            return size ? Encoded{offeredPng, *size} : Encoded{};
        }
        return {encodePng(picture), picture.size()};
    };
    const Encoded encoded = co_await runBlocking(std::move(encode));
    const QByteArray &bytes = encoded.bytes;
    if (bytes.isEmpty())
        co_return QList<PickedFile>();
    const std::optional<QString> path = co_await PickedBytes::stash(staging, bytes, kPastedPictureName);
    if (!path)
        co_return QList<PickedFile>();
    // The name is the one shown to the person, while the locator is the stashed path. The size is
    // that of the very bytes stashed, which matters because the upload compares it with the file
    // on disk.
    PickedFile file;
    file.name = kPastedPictureName;
    file.byteSize = bytes.size();
    file.mimeType = mimeTypeOf(file.name);
    file.locator = *path;
    file.width = encoded.size.width();
    file.height = encoded.size.height();
    co_return QList<PickedFile>{file};
}

} // namespace quillora
