#pragma once
// Files dropped onto a conversation: each dropped item's path, with its length when the drop
// source knew it, becomes a PickedFile. Qt's drop events carry no length, so the length is read
// from the disk, off the UI thread.

#include "features/attachments/domain/picked_file.h"

#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <optional>

namespace quillora {

struct DroppedItem {
    QString path;
    std::optional<qint64> length; // when the drop source gave one

    bool operator==(const DroppedItem &) const = default;
};

// The local files among a drop's URLs (a QML DropArea's `drop.urls`), in order.
QList<DroppedItem> droppedItemsFromUrls(const QList<QUrl> &urls);

class PlatformDroppedAttachments {
public:
    // In order; an item whose name is empty (a path ending with a separator), whose path is
    // empty, or whose length can be read neither from the item nor from the disk is skipped.
    QCoro::Task<QList<PickedFile>> read(QList<DroppedItem> items);
};

} // namespace quillora
