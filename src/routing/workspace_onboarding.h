#pragma once
// The gate shown at "/workspace" when the account has no usable workspace: the workspaces
// pending deletion that the person may restore, restoring one, creating a new one (the creation
// page above the gate), and signing out. A failed restore shows its error once as a failure
// toast. One per visit of the page: leaving it disposes the lifecycle controller.

#include "core/time/clock.h"
#include "core/util/lazy.h"
#include "features/auth/domain/workspace_membership.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace quillora {

class AuthRepository;
class Overlays;
class WorkspaceLifecycleController;
class WorkspacesApi;

class WorkspaceOnboarding : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList pendingWorkspaceIds READ pendingWorkspaceIds NOTIFY changed)
    Q_PROPERTY(QString busyWorkspaceId READ busyWorkspaceId NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
public:
    WorkspaceOnboarding(AuthRepository &auth, WorkspacesApi &workspaces,
                        std::function<void()> create, Overlays *overlays, Clock &clock,
                        QObject *parent = nullptr);
    ~WorkspaceOnboarding() override;

    // The memberships the state "workspace missing" lists; empty in any other state.
    QList<WorkspaceMembership> pendingMemberships() const;
    QStringList pendingWorkspaceIds() const;
    QString busyWorkspaceId() const;
    // One map per recoverable workspace, in order: workspaceId, title, remaining (the time
    // left before the purge), restoring.
    QVariantList rows() const;
    // "Удалённое пространство ещё можно вернуть" with rows, else the advice to ask for an invite.
    QString subtitle() const;

    Q_INVOKABLE void create();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void restore(const QString &workspaceId);
    // The account menu at a window position: one entry, "Выйти", which signs out.
    Q_INVOKABLE void openAccountMenu(double x, double y);
    QCoro::Task<> runAccountMenu(QPointF position);
    void dispose();

signals:
    void changed();

private:
    WorkspaceLifecycleController &lifecycle();
    void onLifecycle();

    AuthRepository &m_auth;
    WorkspacesApi &m_workspaces;
    std::function<void()> m_create;
    Overlays *m_overlays;
    Clock &m_clock;
    std::unique_ptr<Lazy<WorkspaceLifecycleController>> m_lifecycle;
    QMetaObject::Connection m_authConnection;
    bool m_disposed = false;
};

} // namespace quillora
