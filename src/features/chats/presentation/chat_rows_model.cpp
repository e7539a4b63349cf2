/*
 * Answers a view's role requests by computing each value from the chat when it is asked for.
 * roleNames gives the names QML binds to, and valueOf serves the same roles, passing optional
 * values through the shared helpers. Nothing is cached here: the time label and mute state use the
 * clock's current instant, so a view sees a change only when it reads the role again.
 */
#include "features/chats/presentation/chat_rows_model.h"

#include "features/chats/domain/chat_preview.h"
#include "features/chats/domain/chat_row_view.h"
#include "features/chats/presentation/chat_model_values.h"

namespace quillora {

// The clock is kept by reference and must outlive the model.
ChatRowsModel::ChatRowsModel(Clock &clock, QObject *parent)
    : RowListModel(parent), m_clock(clock)
{
}

QString ChatRowsModel::idAt(int row) const
{
    const ChatListItem *chat = rowAt(row);
    // A row for which rowAt gives null yields an empty id, so callers should check for that.
    return chat ? chat->id : QString();
}

// A new role needs an entry here and a case in valueOf: without the first QML has no name for it,
// without the second it reads as an invalid QVariant.
QHash<int, QByteArray> ChatRowsModel::roleNames() const
{
    return {
        {IdRole, "chatId"},
        {KindRole, "kind"},
        {TitleRole, "title"},
        {InitialsRole, "initials"},
        {AvatarColorRole, "avatarColor"},
        {AvatarUrlRole, "avatarUrl"},
        {PreviewRole, "preview"},
        {TimeLabelRole, "timeLabel"},
        {LastActivityAtRole, "lastActivityAt"},
        {UnreadCountRole, "unreadCount"},
        {MentionCountRole, "mentionCount"},
        {PinnedRole, "pinned"},
        {MutedRole, "muted"},
        {ExternalRole, "external"},
        {HostWorkspaceNameRole, "hostWorkspaceName"},
        {ThreadReplyCountRole, "replyCount"},
        {ThreadLastReplyAtRole, "lastReplyAt"},
        {ThreadJoinedRole, "joined"},
        {ThreadNotifyRole, "notify"},
        {RootMessageIdRole, "rootMessageId"},
        {ThreadCreatedByRole, "createdBy"},
    };
}

QVariant ChatRowsModel::valueOf(const ChatListItem &chat, int role) const
{
    switch (role) {
    case IdRole:
        return chat.id;
    case KindRole:
        return toName(chat.kind);
    case TitleRole:
        return chat.title;
    case InitialsRole:
        return ChatRowView(chat).initials();
    case AvatarColorRole:
        return ChatRowView(chat).avatarColor();
    case AvatarUrlRole:
        return textValue(chat.avatarUrl);
    case PreviewRole:
        // An absent preview stays "" here, while the chat list's row presenter puts "Нет
        // сообщений" in its place.
        return textValue(previewOf(chat));
    case TimeLabelRole:
        return ChatRowView(chat).timeLabel(m_clock.now());
    case LastActivityAtRole:
        return chat.lastActivityAt.toDateTime();
    case UnreadCountRole:
        return chat.unreadCount;
    case MentionCountRole:
        return chat.mentionCount;
    case PinnedRole:
        return chat.pinned;
    case MutedRole:
        // Depends on the moment of reading, so two reads of an unchanged chat may differ.
        return chat.mutedAt(m_clock.now());
    case ExternalRole:
        return chat.external();
    case HostWorkspaceNameRole:
        return textValue(chat.hostWorkspaceName());
    case ThreadReplyCountRole:
        return chat.threadReplyCount();
    case ThreadLastReplyAtRole:
        return timeValue(chat.threadLastReplyAt());
    case ThreadJoinedRole:
        return chat.threadJoined();
    case ThreadNotifyRole:
        return chat.threadNotify();
    case RootMessageIdRole:
        return textValue(chat.rootMessageId());
    case ThreadCreatedByRole:
        return textValue(chat.threadCreatedBy());
    // Built-in roles such as Qt::DisplayRole end here, since the model's own roles start above
    // Qt::UserRole.
    default:
        return {};
    }
}

} // namespace quillora

#include "moc_chat_rows_model.cpp"
