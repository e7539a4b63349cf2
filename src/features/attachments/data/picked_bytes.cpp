/*
 * Turns local paths and in-memory picture bytes into PickedFile records, storing the bytes through
 * the staging folder so that they have a path too. Both routes use the same header-only size
 * reader, and when it finds no size the record simply goes without width and height. Exceptions
 * from the staging folder end here: a failed stash becomes an empty result and a failed release is
 * dropped.
 */
#include "features/attachments/data/picked_bytes.h"

#include "core/storage/sqlite_database.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/domain/mime_type_of.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

namespace quillora {

std::optional<QSize> pickedImageDimensions(const QString &path, const QString &mimeType,
                                           const QByteArray &bytes)
{
    if (!mimeType.startsWith(QLatin1String("image/")))
        return std::nullopt;
    QSize size;
    // Bytes win over the path, which is not opened at all when they are given.
    if (!bytes.isEmpty()) {
        QBuffer buffer;
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return std::nullopt;
        QImageReader reader(&buffer);
        size = reader.size();
    } else {
        if (path.isEmpty())
            return std::nullopt;
        QImageReader reader(path);
        size = reader.size();
    }
    // An unreadable header gives -1 by -1, and 0 by 40 is valid but empty; both end as none, so a
    // returned size has both sides at least 1.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

QString lastPathSegment(const QString &path)
{
    // The later of the two separators counts: in "a/b\c.png" they are at 1 and 3, giving "c.png".
    // Without a separator both are -1 and the whole text is the name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

std::optional<PickedFile> describeLocalFile(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    PickedFile file;
    file.name = lastPathSegment(path);
    if (file.name.isEmpty())
        return std::nullopt;
    file.byteSize = info.size();
    file.mimeType = mimeTypeOf(file.name);
    file.locator = path;
    if (const auto size = pickedImageDimensions(path, file.mimeType)) {
        file.width = size->width();
        file.height = size->height();
    }
    return file;
}

namespace PickedBytes {

QCoro::Task<std::optional<QString>> stash(AttachmentStagingFolder *staging, QByteArray bytes,
                                          QString name)
{
    if (!staging)
        co_return std::nullopt;
    const qsizetype dot = name.lastIndexOf(u'.');
    // The suffix keeps its dot: "avatar.png" gives ".png", and a name without a dot gives an empty
    // suffix.
    const QString suffix = dot >= 0 ? name.mid(dot) : QString();
    try {
        const QString path = co_await staging->stash(std::move(bytes), suffix);
        co_return path;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> release(AttachmentStagingFolder *staging, QString locator)
{
    if (!staging || locator.isEmpty())
        co_return;
    try {
        co_await staging->release(std::move(locator));
    } catch (const std::exception &) {
        // A copy that cannot be deleted now is swept at a later start.
    }
}

} // namespace PickedBytes

QCoro::Task<std::optional<PickedFile>> photographToFile(AttachmentStagingFolder *staging,
                                                        QByteArray bytes, QString name)
{
    if (bytes.isEmpty())
        co_return std::nullopt;
    // Passed as a copy, not moved, because the byte count and the measurement below still need the
    // bytes.
    const std::optional<QString> path = co_await PickedBytes::stash(staging, bytes, name);
    if (!path)
        co_return std::nullopt;
    PickedFile file;
    file.name = name;
    file.byteSize = bytes.size();
    file.mimeType = mimeTypeOf(name);
    file.locator = *path;
    // The empty path is never used, since the bytes are known not to be empty here; the stashed
    // file is not read back. The lambda owns its copies because it runs on a worker.
    auto measure = [bytes, mimeType = file.mimeType] {
        return pickedImageDimensions(QString(), mimeType, bytes);
    };
    const std::optional<QSize> size = co_await runBlocking(std::move(measure));
    if (size) {
        file.width = size->width();
        file.height = size->height();
    }
    co_return file;
}

} // namespace quillora
