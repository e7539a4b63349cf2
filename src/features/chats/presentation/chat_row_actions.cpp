/*
 * Builds a chat row's menu from the chat's state and the actions the pane offers, maps actions to
 * names and back, and holds the two rules of the silence swipe. The functions keep no state, so
 * each answer depends only on the arguments of that call.
 */
#include "features/chats/presentation/chat_row_actions.h"

#include <QHash>

namespace quillora {

QList<ChatRowMenuEntry> chatRowMenu(const ChatListItem &chat, Instant now,
                                    const ChatRowActionsOffered &offered, bool pointerPlatform)
{
    QList<ChatRowMenuEntry> entries;
    if (chat.kind == ChatKind::thread)
        return entries;
    if (offered.pin) {
        entries.append({ChatRowAction::pin,
                        chat.pinned ? QStringLiteral("Открепить") : QStringLiteral("Закрепить"),
                        chat.pinned ? 58038 : 57945, false});
    }
    if (offered.mute && pointerPlatform) {
        // Label and icon both follow this one reading at `now`, so they cannot disagree.
        const bool muted = chat.mutedAt(now);
        entries.append({ChatRowAction::mute,
                        muted ? QStringLiteral("Включить уведомления")
                              : QStringLiteral("Отключить уведомления"),
                        muted ? 57433 : 57434, false});
    }
    if (offered.archive)
        entries.append({ChatRowAction::archive, QStringLiteral("В архив"), 57409, false});
    // Leaving and removing exclude each other by chat kind, so a menu has at most four entries.
    if (offered.leave && chat.kind != ChatKind::direct)
        entries.append({ChatRowAction::leave, QStringLiteral("Выйти из группы"), 57614, true});
    if (offered.remove && chat.kind == ChatKind::direct)
        entries.append({ChatRowAction::remove, QStringLiteral("Удалить чат"), 57742, true});
    return entries;
}

QString toName(ChatRowAction action)
{
    switch (action) {
    case ChatRowAction::pin: return QStringLiteral("pin");
    case ChatRowAction::mute: return QStringLiteral("mute");
    case ChatRowAction::archive: return QStringLiteral("archive");
    case ChatRowAction::leave: return QStringLiteral("leave");
    // The name is "delete", not the enumerator's "remove"; chatRowActionNamed accepts only this
    // spelling.
    case ChatRowAction::remove: return QStringLiteral("delete");
    }
    return {};
}

// Searches by running toName over the listed actions, so a new action must be added to this list
// as well as to the switch. An unknown or empty name gives no action.
std::optional<ChatRowAction> chatRowActionNamed(const QString &name)
{
    for (ChatRowAction action : {ChatRowAction::pin, ChatRowAction::mute, ChatRowAction::archive,
                                 ChatRowAction::leave, ChatRowAction::remove}) {
        if (toName(action) == name)
            return action;
    }
    return std::nullopt;
}

bool silenceSwipeToggles(double offset, double width, bool pointerCancelled)
{
    // The width check matters before layout: with width 0 and offset 0 the comparison alone would
    // hold. For a width of 200 the threshold is 70, so -70 toggles and -69 does not.
    const bool reached = width > 0 && -offset >= kSilenceSwipeFraction * width;
    return reached && !pointerCancelled;
}

bool silenceSwipeStartsWith(bool touch, bool stylus)
{
    return touch || stylus;
}

} // namespace quillora
