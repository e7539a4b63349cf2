#pragma once
// The values of one member row of the group information screen (MemberRow.qml is drawn over this
// item, `MemberRowBase` in QML): what the row's model roles decide for it. They are C++
// properties because a property declared in QML keeps each string as a script object: the
// members list recycles its rows, and every recycled row would otherwise leave its eight strings
// as garbage, whose collections land in the middle of a scroll as frames several times the
// usual length. For the same reason the role line's colour is decided here (`roleColor`: the
// accent for the owner and the admins, else the muted text colour, following the theme): the
// theme's palette is a type the QML compiler of Qt 6.4 does not know, so a binding that picks
// among `Theme.colors` runs in script and makes a script object for each recycled row; a binding
// to this item's colour is compiled.

#include "features/chats/presentation/group_info_view_model.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class AppTheme;

class MemberRowBase : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(MemberRowBase)
    Q_PROPERTY(quillora::GroupInfoViewModel *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString userId MEMBER m_userId NOTIFY userIdChanged)
    Q_PROPERTY(QString displayName MEMBER m_displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString role MEMBER m_role NOTIFY roleChanged)
    Q_PROPERTY(bool guest MEMBER m_guest NOTIFY guestChanged)
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY busyChanged)
    Q_PROPERTY(QString nameLine MEMBER m_nameLine NOTIFY nameLineChanged)
    Q_PROPERTY(QString roleLabel MEMBER m_roleLabel NOTIFY roleLabelChanged)
    Q_PROPERTY(bool roleAccented READ roleAccented WRITE setRoleAccented NOTIFY roleAccentedChanged)
    Q_PROPERTY(QColor roleColor READ roleColor NOTIFY roleColorChanged)
    Q_PROPERTY(bool hasActions MEMBER m_hasActions NOTIFY hasActionsChanged)
    Q_PROPERTY(bool opensProfile MEMBER m_opensProfile NOTIFY opensProfileChanged)
    Q_PROPERTY(QString pictureUrl MEMBER m_pictureUrl NOTIFY pictureUrlChanged)
    Q_PROPERTY(QString shownPresence MEMBER m_shownPresence NOTIFY shownPresenceChanged)
    Q_PROPERTY(QString memberInitials MEMBER m_memberInitials NOTIFY memberInitialsChanged)
    // Room kept free at both sides (the cards' rows sit inside a padded card).
    Q_PROPERTY(qreal sideInset MEMBER m_sideInset NOTIFY sideInsetChanged)
    // The row's guest mark once made: its name ("member-guest-" + user id) follows the row's
    // member from here. A binding inside the mark's component would run in script (Qt 6.4's
    // compiler cannot see the row from there) and leave a new string for each recycled row.
    Q_PROPERTY(QQuickItem *guestMark READ guestMark WRITE setGuestMark NOTIFY guestMarkChanged)

public:
    explicit MemberRowBase(QQuickItem *parent = nullptr);

    GroupInfoViewModel *screen() const { return m_screen; }
    void setScreen(GroupInfoViewModel *screen)
    {
        if (screen == m_screen)
            return;
        m_screen = screen;
        emit screenChanged();
    }
    QQuickItem *guestMark() const { return m_guestMark; }
    void setGuestMark(QQuickItem *mark);
    bool roleAccented() const { return m_roleAccented; }
    void setRoleAccented(bool accented);
    QColor roleColor() const;

signals:
    void screenChanged();
    void userIdChanged();
    void displayNameChanged();
    void roleChanged();
    void guestChanged();
    void busyChanged();
    void nameLineChanged();
    void roleLabelChanged();
    void roleAccentedChanged();
    void hasActionsChanged();
    void opensProfileChanged();
    void pictureUrlChanged();
    void shownPresenceChanged();
    void memberInitialsChanged();
    void sideInsetChanged();
    void roleColorChanged();
    void guestMarkChanged();

protected:
    void classBegin() override;

private:
    // Guarded as a QML object property is: a row never calls a screen that has gone.
    QPointer<GroupInfoViewModel> m_screen;
    QString m_userId;
    QString m_displayName;
    QString m_role = QStringLiteral("member");
    bool m_guest = false;
    bool m_busy = false;
    QString m_nameLine;
    QString m_roleLabel;
    bool m_roleAccented = false;
    bool m_hasActions = false;
    bool m_opensProfile = false;
    QString m_pictureUrl;
    QString m_shownPresence;
    QString m_memberInitials;
    qreal m_sideInset = 0;
    QPointer<AppTheme> m_theme;
    QPointer<QQuickItem> m_guestMark;

    void nameGuestMark();
};

} // namespace quillora
