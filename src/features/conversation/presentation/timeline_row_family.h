#pragma once
// The family of a timeline row: which of the list's reused rows it takes. Rows of one family
// draw the same items (a day divider, a notice, the top of the history, or a message bubble
// with one body, beside the avatar column or not), so a reused row shows its new message by
// changing values, never by tearing its body down and making another. It is worked out from the
// message alone, without presenting it: a family that turns out wrong (a message edited into an
// emoji-only line, say) costs only that body swap, since every row can show every kind.

#include "features/conversation/presentation/bubble/message_content_renderers.h"
#include "features/conversation/presentation/timeline_rows.h"

namespace quillora {

struct Message;

// The families that are not a message's (TimelineList.qml names each number); a message's is
// kFirstBubbleFamily + its body * 2, plus 1 beside the avatar column.
enum class TimelineRowFamily { day = 0, notice = 1, top = 2 };
inline constexpr int kFirstBubbleFamily = 3;

// The body a message's bubble draws, as the content renderers would pick it (the cheap tests
// only: content type, tombstone, emoji-only text, a text long enough to fold).
MessageBodyKind bubbleBodyOf(const Message &message, bool album);

// The family number of a row; `message` is the row's (first) message, none for a day divider
// or the top.
int timelineRowFamily(TimelineRowKind kind, const Message *message, bool groupRow);

} // namespace quillora
