#include "features/workspace/domain/workspace_lifecycle.h"

#include "core/json/json.h"
#include "features/workspace/domain/created_workspace.h"

namespace quillora {

std::optional<WorkspaceLifecycle> WorkspaceLifecycle::tryFrom(const Json &json)
{
    // The same shape as a creation's reply, plus the state.
    auto named = CreatedWorkspace::tryFrom(json);
    if (!named)
        return std::nullopt;
    return WorkspaceLifecycle{std::move(named->id),
                              lenientString(*findMember(json, "workspace"), "state")};
}

} // namespace quillora
