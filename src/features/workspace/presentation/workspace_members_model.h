#pragma once
// The members screen: the tabs the session allows (active, inactive, invited), the invite row,
// which body shows, the member cards with their badges, lines and busy marks, the action menu
// of a card with demote and deactivate confirmed first, paging near the end of the list, and
// each failed command shown once as a failure toast. The invited tab is the invites screen,
// which this model holds.

#include "core/async/completer.h"
#include "core/time/clock.h"
#include "features/workspace/presentation/map_rows_model.h"
#include "features/workspace/presentation/member_actions.h"
#include "features/workspace/presentation/workspace_invites_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QStringList>

namespace quillora {

class AuthRepository;
class Overlays;
class WorkspaceAdminStore;

inline constexpr double kMembersNextPageDistance = 400;

class WorkspaceMembersModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY changed)
    Q_PROPERTY(QString currentTab READ currentTab NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(bool inviteRowVisible READ inviteRowVisible NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString messageTitle READ messageTitle NOTIFY changed)
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(QString loadMoreError READ loadMoreError NOTIFY changed)
    Q_PROPERTY(QObject *members READ members CONSTANT)
    Q_PROPERTY(QObject *invites READ invites CONSTANT)
public:
    WorkspaceMembersModel(WorkspaceAdminStore &store, AuthRepository &auth, Overlays &overlays,
                          WorkspaceInvitesModel *invites, Clock &clock, bool inPane = false,
                          QObject *parent = nullptr);
    ~WorkspaceMembersModel() override;

    QStringList tabs() const { return m_tabs; }
    QStringList tabLabels() const;
    const QString &currentTab() const { return m_current; }
    int currentIndex() const { return int(m_tabs.indexOf(m_current)); }
    bool inviteRowVisible() const;
    QString subtitle() const;
    QString query() const;
    // "loading", "error", "noResults", "empty", "list", or "invites" on the invited tab.
    QString body() const;
    QString messageTitle() const;
    QString messageText() const;
    // "retry", "spinner" or "".
    QString footer() const;
    QString loadMoreError() const;
    MapRowsModel *members() const { return m_rows; }
    WorkspaceInvitesModel *invites() const { return m_invites; }
    QList<MemberAction> actionsOf(const QString &memberId) const;

    // The screen is shown: fits the tabs, puts the store back on the active list, and loads an
    // idle store after this turn.
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectTab(const QString &tab);
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void loadMore();
    // The list's distance to its end; within 400 the next page is asked for.
    Q_INVOKABLE void scrolled(double remaining);
    // A secondary click, a press-and-hold or the menu key on a card, at a window position.
    Q_INVOKABLE void openMenu(const QString &memberId, double x, double y);
    Q_INVOKABLE void run(const QString &memberId, const QString &action);
    // The invite row: to the invited tab, then the creation sheet.
    Q_INVOKABLE void inviteMembers();

    QCoro::Task<> runMenu(QString memberId, QPointF position);
    QCoro::Task<> runAction(QString memberId, MemberAction action);
    void dispose();

signals:
    void changed();

private:
    const SessionContext *session() const;
    void fitTabs();
    void onStore();
    void refreshRows();
    void loadWhenIdleLater();
    // Resolves at the store's next change notification.
    Completer<>::Future nextStoreChange();

    WorkspaceAdminStore &m_store;
    AuthRepository &m_auth;
    Overlays &m_overlays;
    WorkspaceInvitesModel *m_invites;
    Clock &m_clock;
    bool m_inPane = false;
    MapRowsModel *m_rows;
    QStringList m_tabs;
    QString m_current = QStringLiteral("active");
    bool m_started = false;
    QMetaObject::Connection m_storeConnection;
    QMetaObject::Connection m_authConnection;
    bool m_disposed = false;
};

} // namespace quillora
