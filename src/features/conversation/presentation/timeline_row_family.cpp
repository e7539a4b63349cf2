/*
 * Sorts timeline rows into numbered families by what they draw. Rows without a bubble have fixed
 * numbers; for a message or album row a chain of tests picks the bubble's body, and that body's
 * enum value is added to an offset.
 */
#include "features/conversation/presentation/timeline_row_family.h"

#include "features/conversation/presentation/bubble/collapsed_text.h"
#include "features/messages/domain/emoji_only.h"
#include "features/messages/domain/message.h"

namespace quillora {

// The first test that fits wins, so the order matters: an album stays an album even when its first
// message is deleted, and a deleted message is a placeholder whatever its content type.
MessageBodyKind bubbleBodyOf(const Message &message, bool album)
{
    const MessageContent &content = message.content;
    if (album)
        return MessageBodyKind::album;
    if (message.deletedAt || content.isTombstone())
        return MessageBodyKind::deletedPlaceholder;
    if (content.isAttachment())
        return MessageBodyKind::attachment;
    if (content.isSnippet())
        return MessageBodyKind::snippet;
    if (content.type == QLatin1String("gif"))
        return MessageBodyKind::gif;
    if (content.type == QLatin1String("gazebo_invitation"))
        return MessageBodyKind::gazeboInvitation;
    // Content of a type not matched above takes the text body and skips the emoji and folding
    // tests.
    if (!content.isPlainText())
        return MessageBodyKind::text;
    const QString text = content.display();
    if (emojiOnlyCount(text))
        return MessageBodyKind::largeEmoji;
    // The folding test at the usual text scale: a scaled text differs only at its edge.
    if (mayOutgrowFold(text, 1))
        return MessageBodyKind::collapsedText;
    return MessageBodyKind::text;
}

int timelineRowFamily(TimelineRowKind kind, const Message *message)
{
    switch (kind) {
    case TimelineRowKind::day:
        return int(TimelineRowFamily::day);
    case TimelineRowKind::notice:
        return int(TimelineRowFamily::notice);
    case TimelineRowKind::top:
        return int(TimelineRowFamily::top);
    case TimelineRowKind::message:
    case TimelineRowKind::album:
        break;
    }
    const MessageBodyKind body =
        message ? bubbleBodyOf(*message, kind == TimelineRowKind::album) : MessageBodyKind::text;
    // Bubble numbers follow the three fixed ones: a body with enum value 2 gives family 5.
    return kFirstBubbleFamily + int(body);
}

} // namespace quillora
