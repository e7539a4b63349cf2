#pragma once
// The gate shown at "/workspace" when the account has no usable workspace: the workspaces
// pending deletion that the person may restore, restoring one, creating a new one (the creation
// page above the gate), and signing out. A failed restore shows its error once as a failure
// toast. One per visit of the page: leaving it disposes the lifecycle controller.

#include "core/util/lazy.h"
#include "features/auth/domain/workspace_membership.h"

#include <QObject>
#include <QStringList>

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
public:
    WorkspaceOnboarding(AuthRepository &auth, WorkspacesApi &workspaces,
                        std::function<void()> create, Overlays *overlays,
                        QObject *parent = nullptr);
    ~WorkspaceOnboarding() override;

    // The memberships the state "workspace missing" lists; empty in any other state.
    QList<WorkspaceMembership> pendingMemberships() const;
    QStringList pendingWorkspaceIds() const;
    QString busyWorkspaceId() const;

    Q_INVOKABLE void create();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void restore(const QString &workspaceId);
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
    std::unique_ptr<Lazy<WorkspaceLifecycleController>> m_lifecycle;
    QMetaObject::Connection m_authConnection;
    bool m_disposed = false;
};

} // namespace quillora
