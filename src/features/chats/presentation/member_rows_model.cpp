#include "features/chats/presentation/member_rows_model.h"

#include "features/chats/presentation/group_info_view_model.h"
#include "features/chats/presentation/group_members_model.h"

namespace quillora {

MemberRowsModel::MemberRowsModel(GroupInfoViewModel &screen, GroupMembersModel &members,
                                 QObject *parent)
    : QIdentityProxyModel(parent), m_screen(&screen), m_revision(screen.revision())
{
    setSourceModel(&members);
    connect(&screen, &GroupInfoViewModel::changed, this, &MemberRowsModel::onScreenChanged);
    // A member's own change (a new role, a new name) names only the roster's roles; what the
    // row draws from them is decided here, so those rows' decided values change with them. The
    // screen may also have refreshed before the roster took the change in.
    connect(&members, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight),
                                 decidedRoles());
            });
}

QList<int> MemberRowsModel::decidedRoles()
{
    return {NameLineRole,     RoleLabelRole,     RoleAccentedRole,  HasActionsRole,
            OpensProfileRole, PictureUrlRole,    ShownPresenceRole, MemberInitialsRole};
}

QHash<int, QByteArray> MemberRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(NameLineRole, "nameLine");
    names.insert(RoleLabelRole, "roleLabel");
    names.insert(RoleAccentedRole, "roleAccented");
    names.insert(HasActionsRole, "hasActions");
    names.insert(OpensProfileRole, "opensProfile");
    names.insert(PictureUrlRole, "pictureUrl");
    names.insert(ShownPresenceRole, "shownPresence");
    names.insert(MemberInitialsRole, "memberInitials");
    return names;
}

QVariant MemberRowsModel::data(const QModelIndex &index, int role) const
{
    if (role < NameLineRole || role > MemberInitialsRole)
        return QIdentityProxyModel::data(index, role);
    if (!m_screen || !index.isValid())
        return {};
    const QString userId = QIdentityProxyModel::data(index, GroupMembersModel::UserIdRole).toString();
    switch (role) {
    case NameLineRole:
        return m_screen->nameLineOf(userId);
    case RoleLabelRole:
        return m_screen->roleLabelOf(
            QIdentityProxyModel::data(index, GroupMembersModel::RoleNameRole).toString());
    case RoleAccentedRole:
        return m_screen->roleAccentedOf(
            QIdentityProxyModel::data(index, GroupMembersModel::RoleNameRole).toString());
    case HasActionsRole:
        return m_screen->hasActionsOf(userId);
    case OpensProfileRole:
        return m_screen->avatarOpensProfileOf(userId);
    case PictureUrlRole:
        return m_screen->avatarUrlOf(userId);
    case ShownPresenceRole:
        return m_screen->presenceOf(userId);
    case MemberInitialsRole:
        return m_screen->initialsOf(
            QIdentityProxyModel::data(index, GroupMembersModel::DisplayNameRole).toString());
    default:
        return {};
    }
}

void MemberRowsModel::onScreenChanged()
{
    // The screen moves its revision with every change of the store or its inputs; the rows'
    // own changes already came through the roster, what is left is what the screen decides.
    if (!m_screen || m_screen->revision() == m_revision)
        return;
    m_revision = m_screen->revision();
    const int rows = rowCount();
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0), index(rows - 1, 0), decidedRoles());
}

} // namespace quillora

#include "moc_member_rows_model.cpp"
