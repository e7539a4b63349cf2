#pragma once
// What a chat row offers besides opening it: the entries of its menu, the silence swipe's
// release rule, and whether a dragged message may be dropped on it. Thread rows offer none.

#include "core/time/instant.h"
#include "features/chats/domain/chat_list_item.h"

#include <QList>
#include <QString>

namespace quillora {

enum class ChatRowAction { pin, mute, archive, leave, remove };

struct ChatRowMenuEntry {
    ChatRowAction action = ChatRowAction::pin;
    QString label;
    int icon = 0; // code point of the icon font
    bool danger = false;

    bool operator==(const ChatRowMenuEntry &) const = default;
};

// Which actions the pane gave the row.
struct ChatRowActionsOffered {
    bool pin = false;
    bool mute = false;
    bool archive = false;
    bool leave = false;  // only for chats that are not direct
    bool remove = false; // only for direct chats

    bool any() const { return pin || mute || archive || leave || remove; }
};

// The menu of `chat` as it is at `now` (the instant of the list build). On a touch-only
// platform the mute entry is left out (the silence swipe toggles it there).
QList<ChatRowMenuEntry> chatRowMenu(const ChatListItem &chat, Instant now,
                                    const ChatRowActionsOffered &offered, bool pointerPlatform);

QString toName(ChatRowAction action);
std::optional<ChatRowAction> chatRowActionNamed(const QString &name);

// The silence swipe: a row dragged left by `offset` (0 or negative) of `width` toggles the
// mute on release when it went at least 35 % of the way and the pointer was not cancelled.
inline constexpr double kSilenceSwipeFraction = 0.35;
bool silenceSwipeToggles(double offset, double width, bool pointerCancelled);
// The swipe starts only with a finger or pen, never a mouse.
bool silenceSwipeStartsWith(bool touch, bool stylus);

} // namespace quillora
