#pragma once
// The workspaces client: create a workspace, move one into deletion, restore one that is
// pending deletion. The client keeps no state; a 401 is reported, not acted on.

#include "features/workspace/data/workspaces_exception.h"
#include "features/workspace/domain/created_workspace.h"
#include "features/workspace/domain/workspace_lifecycle.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

class WorkspacesApi {
public:
    virtual ~WorkspacesApi() = default;

    // POST /v1/workspaces {"commandId", "name"}: the new workspace, or none when a 200/201
    // reply could not be read. Failures are WorkspaceCreateException.
    virtual QCoro::Task<std::optional<CreatedWorkspace>> create(QString commandId, QString name,
                                                                QString token) = 0;
    // DELETE /v1/workspaces/{workspaceId} {"commandId"}. Failures are
    // WorkspaceLifecycleException.
    virtual QCoro::Task<WorkspaceLifecycle> deleteWorkspace(QString commandId, QString token,
                                                            QString workspaceId) = 0;
    // POST /v1/workspaces/{workspaceId}/restore {"commandId"}. Failures are
    // WorkspaceLifecycleException.
    virtual QCoro::Task<WorkspaceLifecycle> restore(QString commandId, QString token,
                                                    QString workspaceId) = 0;
};

} // namespace quillora
