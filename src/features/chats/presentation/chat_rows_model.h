#pragma once
// Chat rows (archived chats, a group's threads) for the lists of the chat management screens:
// title, avatar, preview line, time label, counters and, for threads, their thread data. The
// subclasses follow their store; the time label is read on the injected clock.

#include "core/time/clock.h"
#include "core/util/row_list_model.h"
#include "features/chats/domain/chat_list_item.h"

namespace quillora {

class ChatRowsModel : public RowListModel<ChatListItem> {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole, // "direct", "group", "channel", "thread", "unknown"
        TitleRole,
        InitialsRole,
        AvatarColorRole, // 32-bit ARGB of the chat id's identity colour
        AvatarUrlRole,   // "" when none
        PreviewRole,     // "" without a last message
        TimeLabelRole,
        LastActivityAtRole,
        UnreadCountRole,
        MentionCountRole,
        PinnedRole,
        MutedRole,
        ExternalRole,
        HostWorkspaceNameRole, // "" unless an external chat names its host
        ThreadReplyCountRole,
        ThreadLastReplyAtRole, // invalid when unknown
        ThreadJoinedRole,
        ThreadNotifyRole,
        RootMessageIdRole, // "" unless a thread
        ThreadCreatedByRole,
    };
    Q_ENUM(Role)

    explicit ChatRowsModel(Clock &clock, QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    Q_INVOKABLE QString idAt(int row) const;

protected:
    QVariant valueOf(const ChatListItem &chat, int role) const override;

private:
    Clock &m_clock;
};

} // namespace quillora
