#pragma once
// The family of a timeline row: which of the list's reused rows it takes. Rows of one family
// draw the same items (a day divider, a notice, the top of the history, or a message bubble
// with one body), so a reused row shows its new message by changing values, never by tearing
// its body down and making another. Whether the bubble sits beside a group's avatar column is
// no part of it: the column is only an offset of the same items, and a family for each side
// would make the rarer side's rows (one's own snippets in a busy group, say) families of their
// own, each made ahead and kept in a pool of its own. It is worked out from the
// message alone, without presenting it: a family that turns out wrong (a message edited into an
// emoji-only line, say) costs only that body swap, since every row can show every kind.

#include "features/conversation/presentation/bubble/message_content_renderers.h"
#include "features/conversation/presentation/timeline_rows.h"

namespace quillora {

struct Message;

// The families that are not a message's (TimelineList.qml names each number); a message's is
// kFirstBubbleFamily + its body.
enum class TimelineRowFamily { day = 0, notice = 1, top = 2 };
inline constexpr int kFirstBubbleFamily = 3;

// The body a message's bubble draws, as the content renderers would pick it (the cheap tests
// only: content type, tombstone, emoji-only text, a text long enough to fold).
MessageBodyKind bubbleBodyOf(const Message &message, bool album);

// The family number of a row; `message` is the row's (first) message, none for a day divider
// or the top.
int timelineRowFamily(TimelineRowKind kind, const Message *message);

} // namespace quillora
