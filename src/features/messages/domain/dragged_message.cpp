/*
 * Decides whether a message can be dragged and collects the ids and the label that the drag
 * carries.
 */
#include "features/messages/domain/dragged_message.h"

namespace quillora {

std::optional<DraggedMessage> DraggedMessage::of(const Message &message)
{
    if (message.delivery != MessageDelivery::Stored || message.isDeleted()
        || !message.content.isAttachment())
        return std::nullopt;
    // Declared outside the try so that unreadable data and a missing attachment both leave it
    // empty and meet the same check below.
    std::optional<Attachment> attachment;
    try {
        attachment = message.content.attachment();
    } catch (const TypeError &) {
        // Attachment data the bubble cannot read is not offered for dragging.
    }
    if (!attachment)
        return std::nullopt;
    return DraggedMessage{message.id, message.chatId,
                          attachment->fileName.isEmpty() ? message.content.fallback
                                                         : attachment->fileName};
}

} // namespace quillora
