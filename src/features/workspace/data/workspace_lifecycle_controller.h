#pragma once
// Runs the deletion and the restoration of workspaces for a screen: one action at a time (a
// second is refused at once, even for another workspace), the workspace being worked on, the
// last error text, and one command id per workspace and action, kept across a retry after a
// failure so the server recognises the repetition. A success is reported only after the
// sign-in state has been revalidated, which is how the rest of the system learns of it.
//
// Each screen that offers these actions owns a controller and disposes it with itself.

#include "core/identity/command_ids.h"
#include "features/workspace/data/workspaces_api.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class WorkspaceLifecycleController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString busyWorkspaceId READ busyWorkspaceIdText NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)

public:
    using TokenProvider = std::function<std::optional<QString>()>;
    using Revalidate = std::function<QCoro::Task<>()>;

    WorkspaceLifecycleController(WorkspacesApi &api, Revalidate revalidate,
                                 TokenProvider sessionToken, CommandIds::Generator newCommandId,
                                 QObject *parent = nullptr);
    ~WorkspaceLifecycleController() override;

    // True when the workspace went into deletion (after the revalidation finished).
    QCoro::Task<bool> deleteWorkspace(QString workspaceId);
    // True when the workspace was restored (after the revalidation finished).
    QCoro::Task<bool> restore(QString workspaceId);
    // Clears the error text; notifies only when one was set.
    void clearError();
    // Later results change nothing and notify nobody.
    void dispose();

    const std::optional<QString> &busyWorkspaceId() const { return m_busyWorkspaceId; }
    const std::optional<QString> &error() const { return m_error; }
    bool isBusy() const { return m_busyWorkspaceId.has_value(); }

signals:
    void changed();

private:
    QString busyWorkspaceIdText() const { return m_busyWorkspaceId.value_or(QString()); }
    QString errorText() const { return m_error.value_or(QString()); }

    using Call = std::function<QCoro::Task<WorkspaceLifecycle>(QString commandId, QString token)>;
    QCoro::Task<bool> run(QString workspaceId, QString action, Call call);
    void notify();

    WorkspacesApi &m_api;
    Revalidate m_revalidate;
    TokenProvider m_sessionToken;
    CommandIds m_commandIds;
    std::optional<QString> m_busyWorkspaceId;
    std::optional<QString> m_error;
    bool m_disposed = false;
};

} // namespace quillora
