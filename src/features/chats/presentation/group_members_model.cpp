/*
 * Mirrors the group store's roster into list rows. The store's change signal runs a full rebuild
 * of the rows, which are then synced to the shown ones by user id. Whether a member is busy or the
 * signed-in user is copied into the row at that moment, so painting a row reads only the row and
 * never goes back to the store.
 */
#include "features/chats/presentation/group_members_model.h"

#include "core/util/identity_color.h"
#include "core/util/initials.h"
#include "features/chats/data/group_store.h"
#include "features/chats/presentation/chat_model_values.h"

namespace quillora {

GroupMembersModel::GroupMembersModel(GroupStore &store, QObject *parent)
    : RowListModel(parent), m_store(&store)
{
    connect(&store, &GroupStore::changed, this, &GroupMembersModel::follow);
    // The signal only reports later changes, so the roster the store already holds is taken here.
    follow();
}

void GroupMembersModel::follow()
{
    // The store may be destroyed before the model; the pointer is then null and the last rows stay
    // as they are.
    if (!m_store)
        return;
    std::vector<GroupMemberRow> next;
    next.reserve(m_store->members().size());
    // The store's order is kept as it is; nothing is sorted here.
    for (const ChatMember &member : m_store->members())
        next.push_back({member, m_store->isBusy(member.userId), m_store->isSelf(member.userId)});
    // User ids are the row keys, so a member whose role or busy flag changed is still matched to
    // the same row.
    syncByKey(std::move(next), [](const GroupMemberRow &row) { return row.member.userId; });
}

// A linear search over the shown rows. The position holds only until the next sync, so ask again
// after a change instead of keeping it.
int GroupMembersModel::rowOf(const QString &userId) const
{
    const auto &shown = rows();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].member.userId == userId)
            return static_cast<int>(i);
    }
    return -1;
}

QHash<int, QByteArray> GroupMembersModel::roleNames() const
{
    return {
        {UserIdRole, "userId"},
        {DisplayNameRole, "displayName"},
        {InitialsRole, "initials"},
        {AvatarColorRole, "avatarColor"},
        {AvatarUrlRole, "avatarUrl"},
        {RoleNameRole, "role"},
        {OwnerRole, "owner"},
        {AdminRole, "admin"},
        {GuestRole, "guest"},
        {PresenceRole, "presence"},
        {ConnectedRole, "connected"},
        {LastSeenAtRole, "lastSeenAt"},
        {JoinedAtRole, "joinedAt"},
        {CanSendDirectMessageRole, "canSendDirectMessage"},
        {CanRemoveRole, "canRemove"},
        {BusyRole, "busy"},
        {SelfRole, "self"},
    };
}

QVariant GroupMembersModel::valueOf(const GroupMemberRow &row, int role) const
{
    const ChatMember &member = row.member;
    switch (role) {
    case UserIdRole:
        return member.userId;
    case DisplayNameRole:
        return member.displayName;
    case InitialsRole:
        return initialsOf(member.displayName);
    case AvatarColorRole:
        return identityColor(member.userId);
    case AvatarUrlRole:
        return textValue(member.avatarUrl);
    case RoleNameRole:
        return member.role;
    case OwnerRole:
        return member.isOwner();
    case AdminRole:
        return member.isAdmin();
    case GuestRole:
        return member.guest;
    case PresenceRole:
        return member.presence ? toName(*member.presence) : QString();
    case ConnectedRole:
        // A member without presence counts as not connected; the check must come first, as it
        // guards the dereference.
        return member.presence && isConnected(*member.presence);
    case LastSeenAtRole:
        return timeValue(member.lastSeenAt);
    case JoinedAtRole:
        return timeValue(member.joinedAt);
    case CanSendDirectMessageRole:
        return member.canSendDirectMessage;
    case CanRemoveRole:
        // Three answers: true, false, or an invalid value when the permission is unset, so a
        // reader can tell "no" from "not said".
        return member.canRemove ? QVariant(*member.canRemove) : QVariant();
    case BusyRole:
        return row.busy;
    case SelfRole:
        return row.self;
    default:
        return {};
    }
}

} // namespace quillora

#include "moc_group_members_model.cpp"
