#pragma once
// The workspace switcher: every membership of the session in its order, the current one
// marked, switching through the sign-in state's preferred workspace, deletion behind the
// delete dialog and restoration through a lifecycle controller of its own, and the creation
// page pushed with a completion that prefers the new workspace, revalidates and closes both
// pages.

#include "core/time/clock.h"
#include "features/auth/domain/workspace_membership.h"
#include "features/workspace/data/workspaces_api.h"
#include "features/workspace/presentation/workspace_creation_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class AuthRepository;
class Overlays;
class PageStack;
class WorkspaceLifecycleController;

// What a row offers at one moment.
struct WorkspaceRowOffer {
    bool switchTo = false;
    bool remove = false;
    bool restore = false;
    bool busy = false;

    bool operator==(const WorkspaceRowOffer &) const = default;
};

// `current`: the row is the active workspace; `choosing`: the workspace a switch runs for;
// `controllerBusy`: the workspace a deletion or restoration runs for; `hasController`: a
// lifecycle controller exists (the workspaces client is there).
WorkspaceRowOffer workspaceRowOffer(const WorkspaceMembership &membership, bool current,
                                    const std::optional<QString> &choosing, bool hasController,
                                    const std::optional<QString> &controllerBusy);

class WorkspaceSwitcherModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool createEnabled READ createEnabled NOTIFY changed)
    Q_PROPERTY(QString note READ note CONSTANT)
public:
    // The workspaces scope: the client, the session token and the revalidation. Without a
    // client the screen lists and switches only.
    struct Scope {
        WorkspacesApi *api = nullptr;
        std::function<std::optional<QString>()> sessionToken;
        std::function<QCoro::Task<>()> revalidate;
        CommandIds::Generator newCommandId;
    };

    WorkspaceSwitcherModel(AuthRepository &auth, Scope scope, Overlays &overlays,
                           PageStack &pages, Clock &clock, QObject *parent = nullptr);
    ~WorkspaceSwitcherModel() override;

    static QUrl creationPageSource();

    QList<WorkspaceMembership> memberships() const;
    std::optional<QString> currentWorkspaceId() const;
    // Each row as a map: workspaceId, initial, title, subtitle, going (pending deletion),
    // current, busy, canSwitch, canDelete, canRestore.
    QVariantList rows() const;
    QString subtitle() const;
    bool createEnabled() const { return !m_choosing.has_value(); }
    QString note() const;
    const std::optional<QString> &choosingId() const { return m_choosing; }
    WorkspaceLifecycleController *lifecycle() const { return m_lifecycle.get(); }

    Q_INVOKABLE void choose(const QString &workspaceId);
    Q_INVOKABLE void remove(const QString &workspaceId);
    Q_INVOKABLE void restore(const QString &workspaceId);
    Q_INVOKABLE void create();
    Q_INVOKABLE void back();

    QCoro::Task<> runChoose(QString workspaceId);
    QCoro::Task<> runRemove(QString workspaceId);
    QCoro::Task<> runCreate();
    void dispose();

signals:
    void changed();

private:
    std::optional<WorkspaceMembership> membership(const QString &workspaceId) const;
    WorkspaceRowOffer offerFor(const WorkspaceMembership &membership) const;
    static QCoro::Task<> completeCreation(AuthRepository &auth, PageStack &pages,
                                          std::function<QCoro::Task<>()> revalidate,
                                          std::optional<CreatedWorkspace> created);
    void onLifecycle();

    AuthRepository &m_auth;
    Scope m_scope;
    Overlays &m_overlays;
    PageStack &m_pages;
    Clock &m_clock;
    std::unique_ptr<WorkspaceLifecycleController> m_lifecycle;
    std::optional<QString> m_choosing;
    QMetaObject::Connection m_authConnection;
    bool m_disposed = false;
};

} // namespace quillora
