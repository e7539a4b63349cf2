#pragma once
// The members of one group for the member lists of the group screens: the group store's
// roster in its order (owner, admins, everyone else; then by name), with each member's
// presence and whether a command is working on them. Follows the store change by change.

#include "core/util/row_list_model.h"
#include "features/chats/domain/chat_member.h"

#include <QPointer>

namespace quillora {

class GroupStore;

struct GroupMemberRow {
    ChatMember member;
    bool busy = false; // a command is working on this member
    bool self = false; // the signed-in user
};

class GroupMembersModel : public RowListModel<GroupMemberRow> {
    Q_OBJECT
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        InitialsRole,
        AvatarColorRole, // 32-bit ARGB of the user id's identity colour
        AvatarUrlRole,   // "" when none
        RoleNameRole,    // "owner", "admin" or "member"
        OwnerRole,
        AdminRole,
        GuestRole,
        PresenceRole,    // "busy", "online", "away", "offline", "unknown"; "" without presence
        ConnectedRole,   // online, busy or away
        LastSeenAtRole,  // QDateTime (UTC); invalid when unknown
        JoinedAtRole,    // QDateTime (UTC); invalid when unknown
        CanSendDirectMessageRole,
        CanRemoveRole,   // bool, or invalid when the server did not say
        BusyRole,
        SelfRole,
    };
    Q_ENUM(Role)

    explicit GroupMembersModel(GroupStore &store, QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    // -1 when the member is not listed.
    Q_INVOKABLE int rowOf(const QString &userId) const;

protected:
    QVariant valueOf(const GroupMemberRow &row, int role) const override;

private:
    void follow();

    QPointer<GroupStore> m_store;
};

} // namespace quillora
