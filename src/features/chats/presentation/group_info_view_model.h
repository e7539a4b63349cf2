#pragma once
// The group information screen: the header (avatar, title, identity line, description, back
// and edit), the body state (failure, loading, content), the tabs or the two cards, the
// action row with its "ещё" menu, copying the group's id, the member rows' offered commands,
// and the commands themselves: change a role, hand over ownership, remove a member, add
// colleagues and bots (or reach the guest invites), edit the group, list all members, leave
// and delete. GroupInfoScreen.qml lays it out.
//
// A control whose capability is false is not offered at all. Destructive commands ask first
// ("Отмена" and a confirm button in the danger colour); a dismissed question sends nothing.
// Every store command answers none or the system's own text, shown as a failure toast. Each
// step after a wait (a question, a dialog, an answer) first checks that the screen is still
// shown; a toast for a screen that has gone is dropped.

#include "features/chats/presentation/group_info_inputs.h"
#include "features/chats/presentation/group_info_rules.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

namespace quillora {

class GroupMembersModel;
class MemberRowsModel;

class GroupInfoViewModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/chats/presentation/group_members_model.h")
    Q_MOC_INCLUDE("features/chats/presentation/member_rows_model.h")
    Q_PROPERTY(QString chatId READ chatId NOTIFY changed)
    Q_PROPERTY(bool hasDetails READ hasDetails NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool avatarOpens READ avatarOpens NOTIFY changed)
    Q_PROPERTY(QString identityLine READ identityLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(double headerHeight READ headerHeight NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    // "failed", "loading" or "content".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    // With an attachment catalogue: the tabs; without one: the members and settings cards.
    Q_PROPERTY(bool tabbed READ tabbed NOTIFY changed)
    // [{"key", "label"}] in order.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool mayAdd READ mayAdd NOTIFY changed)
    Q_PROPERTY(QString memberCountText READ memberCountText NOTIFY changed)
    Q_PROPERTY(int loadedMembers READ loadedMembers NOTIFY changed)
    Q_PROPERTY(bool showAllOffered READ showAllOffered NOTIFY changed)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY changed)
    Q_PROPERTY(quillora::GroupMembersModel *members READ members NOTIFY changed)
    // The same rows with what each member row draws (the lists of this screen and its dialogs).
    Q_PROPERTY(quillora::MemberRowsModel *memberRows READ memberRows NOTIFY changed)
    Q_PROPERTY(QObject *attachments READ attachmentsObject NOTIFY changed)
    Q_PROPERTY(QObject *threads READ threads NOTIFY changed)
    Q_PROPERTY(QObject *gazebos READ gazebos NOTIFY changed)
    Q_PROPERTY(bool gazeboAvailable READ gazeboAvailable NOTIFY changed)
    Q_PROPERTY(bool canManageGazebo READ canManageGazebo NOTIFY changed)
    // Moves with every change: per-row values read through it rebuild.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // The dialog of this screen that is open: "add", "members", "edit", or "".
    Q_PROPERTY(QString openDialog READ openDialog NOTIFY changed)

public:
    explicit GroupInfoViewModel(GroupInfoServices services, QObject *parent = nullptr);
    ~GroupInfoViewModel() override;

    // The owner's new values (a rebuild). The first one with a store starts the screen.
    void setInputs(GroupInfoInputs inputs);
    const GroupInfoInputs &inputs() const { return m_inputs; }
    // The screen went away: the threads store ends, pending answers show nothing.
    Q_INVOKABLE void dispose();
    bool isShown() const { return !m_disposed; }

    QString chatId() const;
    bool hasDetails() const { return details().has_value(); }
    QString title() const;
    QString initials() const;
    QString avatarUrl() const;
    bool avatarOpens() const { return !avatarUrl().isEmpty(); }
    QString identityLine() const;
    QString description() const;
    double headerHeight() const { return groupHeaderHeight(0, details()); }
    bool canEdit() const { return capabilities().edit; }
    QString body() const;
    QString failureText() const;
    bool tabbed() const { return m_inputs.attachments != nullptr; }
    QVariantList tabs() const;
    bool muted() const { return m_inputs.muted; }
    bool canLeave() const { return capabilities().leave; }
    bool canDelete() const { return capabilities().deleteGroup; }
    bool mayAdd() const { return groupMayAdd(details()); }
    bool offersGuests() const { return groupOffersGuests(details()); }
    QString memberCountText() const;
    int loadedMembers() const;
    bool showAllOffered() const { return loadedMembers() > kMembersCardRows; }
    bool hasNextPage() const;
    GroupMembersModel *members() const { return m_members; }
    MemberRowsModel *memberRows() const { return m_memberRows; }
    QObject *attachmentsObject() const { return m_inputs.attachments; }
    QObject *threads();
    GroupThreadsStore *threadsStore() const;
    QObject *gazebos() const { return m_inputs.gazebos; }
    bool gazeboAvailable() const { return m_inputs.gazebos != nullptr; }
    bool canManageGazebo() const { return capabilities().manageGazebo; }
    int revision() const { return m_revision; }
    const QString &openDialog() const { return m_openDialog; }
    // The add dialog's model while it is open; null otherwise.
    QObject *addDialog() const { return m_addDialog; }
    // The newest screen still shown, or null (the demo's places reach the screen through it).
    static GroupInfoViewModel *newestShown();

    std::optional<GroupChatDetails> details() const;
    GroupCapabilities capabilities() const;
    // The loaded member of a user id, or none.
    std::optional<ChatMember> memberOf(const QString &userId) const;

    // --- per member row
    // [{"key", "label", "danger"}] in the menu's order; empty: no menu button.
    Q_INVOKABLE QVariantList actionsOf(const QString &userId) const;
    // Whether the row has its menu button: the rows ask this on every reuse, without building
    // the menu's entries.
    Q_INVOKABLE bool hasActionsOf(const QString &userId) const;
    Q_INVOKABLE bool avatarOpensProfileOf(const QString &userId) const;
    // The directory's picture, else the member's; "" for none.
    Q_INVOKABLE QString avatarUrlOf(const QString &userId) const;
    // The directory's presence by name, else the member's; "" when none is known.
    Q_INVOKABLE QString presenceOf(const QString &userId) const;
    Q_INVOKABLE QString nameLineOf(const QString &userId) const;
    Q_INVOKABLE QString roleLabelOf(const QString &role) const { return memberRoleLabel(role); }
    Q_INVOKABLE bool roleAccentedOf(const QString &role) const { return memberRoleAccented(role); }
    Q_INVOKABLE QString initialsOf(const QString &name) const { return groupMemberInitials(name); }

    // --- controls
    Q_INVOKABLE void back();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void search();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void openAttachments();
    Q_INVOKABLE void openThread(const QString &threadChatId);
    Q_INVOKABLE void showInChat(const QString &messageId);
    Q_INVOKABLE void openAvatar();
    Q_INVOKABLE void openMemberProfile(const QString &userId);
    // A member row's menu entry by its key.
    Q_INVOKABLE void runAction(const QString &userId, const QString &key);
    // "Действия" of a member row at a point of the window: the offered entries as the kit's
    // action menu ("Исключить" in the danger colour).
    Q_INVOKABLE void openMemberMenu(const QString &userId, double x, double y);
    Q_INVOKABLE void copyId();
    // "ещё" at a point of the window: the desktop action menu.
    Q_INVOKABLE void showMore(double x, double y);
    Q_INVOKABLE void add();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void showAll();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void deleteGroup();

    // --- the commands, awaitable
    QCoro::Task<> runCopyId();
    QCoro::Task<> runMore(QPointF position);
    QCoro::Task<> runSetRole(QString userId, QString role);
    QCoro::Task<> runMakeOwner(QString userId);
    QCoro::Task<> runRemove(QString userId);
    QCoro::Task<> runMemberAction(QString userId, GroupMemberAction action);
    QCoro::Task<> runMemberMenu(QString userId, QPointF position);
    QCoro::Task<> runAdd();
    QCoro::Task<> runEdit();
    QCoro::Task<> runShowAll();
    QCoro::Task<> runLeave();
    QCoro::Task<> runDelete();

    // The dialogs' contents.
    static QUrl addMembersSource();
    static QUrl allMembersSource();
    static QUrl editChannelSource();

signals:
    void changed();

private:
    void onStore();
    void follow(GroupStore *store);
    QCoro::Task<bool> confirm(QString title, QString body, QString confirmLabel);
    void setOpenDialog(const QString &dialog);
    void say(const std::optional<QString> &message);

    GroupInfoServices m_services;
    GroupInfoInputs m_inputs;
    GroupMembersModel *m_members = nullptr;
    MemberRowsModel *m_memberRows = nullptr;
    QPointer<GroupStore> m_followed;
    QMetaObject::Connection m_storeConnection;
    QPointer<GroupThreadsStore> m_threads;
    bool m_started = false;
    QString m_openDialog;
    // Row positions by user id in the store's roster, rebuilt after a change (rows ask often).
    mutable QHash<QString, qsizetype> m_rowOf;
    mutable int m_rowOfRevision = -1;
    QPointer<QObject> m_addDialog;
    int m_revision = 0;
    bool m_disposed = false;
};

} // namespace quillora
