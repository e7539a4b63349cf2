#pragma once
// The member rows of the group screens: the roster's rows (GroupMembersModel) with what each row
// draws already decided by the screen: the name line with " (вы)", the role's label and accent,
// whether the row has its menu button and whether its avatar opens the profile card, the
// directory's picture and presence, the initials. A row reads plain values from its model, so a
// recycled row makes no script object while the list scrolls. The screen's changes (its
// capabilities, the directory) refresh these values in every row.

#include <QIdentityProxyModel>
#include <QPointer>

namespace quillora {

class GroupInfoViewModel;
class GroupMembersModel;

class MemberRowsModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    enum Role {
        NameLineRole = Qt::UserRole + 100,
        RoleLabelRole,
        RoleAccentedRole,
        HasActionsRole,
        OpensProfileRole,
        PictureUrlRole,   // the directory's picture, else the member's; "" for none
        ShownPresenceRole, // the directory's presence, else the member's; "" when unknown
        MemberInitialsRole,
    };
    Q_ENUM(Role)

    MemberRowsModel(GroupInfoViewModel &screen, GroupMembersModel &members,
                    QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    static QList<int> decidedRoles();
    void onScreenChanged();

    QPointer<GroupInfoViewModel> m_screen;
    int m_revision = -1;
};

} // namespace quillora
