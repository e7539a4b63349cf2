/*
 * Describes dropped items in one pool job, in the order given. URLs first become items without a
 * length; each item then either yields a file or is left out, so the result can be shorter than
 * the input.
 */
#include "features/attachments/data/platform_dropped_attachments.h"

#include "core/storage/sqlite_database.h"
#include "features/attachments/data/picked_bytes.h"
#include "features/attachments/domain/mime_type_of.h"

#include <QFileInfo>

namespace quillora {

namespace {

std::optional<PickedFile> pickedFromDrop(const DroppedItem &item)
{
    if (item.path.isEmpty())
        return std::nullopt;
    PickedFile file;
    file.name = lastPathSegment(item.path);
    if (file.name.isEmpty())
        return std::nullopt;
    // A length from the drop source is used as it is; the disk is asked for one only when it is
    // missing.
    if (item.length) {
        file.byteSize = *item.length;
    } else {
        // A folder has no length of its own to send.
        const QFileInfo info(item.path);
        if (!info.isFile())
            return std::nullopt;
        file.byteSize = info.size();
    }
    file.mimeType = mimeTypeOf(file.name);
    file.locator = item.path;
    // A file whose dimensions cannot be read is still kept, just without a width and height.
    if (const auto size = pickedImageDimensions(item.path, file.mimeType)) {
        file.width = size->width();
        file.height = size->height();
    }
    return file;
}

} // namespace

QList<DroppedItem> droppedItemsFromUrls(const QList<QUrl> &urls)
{
    QList<DroppedItem> items;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            items.append({url.toLocalFile(), std::nullopt});
    }
    return items;
}

QCoro::Task<QList<PickedFile>> PlatformDroppedAttachments::read(QList<DroppedItem> items)
{
    if (items.isEmpty())
        co_return QList<PickedFile>();
    // The job owns the list, so it depends on nothing in this coroutine's frame.
    auto describe = [items = std::move(items)] {
        QList<PickedFile> files;
        files.reserve(items.size());
        for (const DroppedItem &item : items) {
            if (auto file = pickedFromDrop(item))
                files.append(*file);
        }
        return files;
    };
    co_return co_await runBlocking(std::move(describe));
}

} // namespace quillora
