/*
 * Steps into the nested object and then its id, returning none at the first gap, so an unreadable
 * reply stays distinct from a thrown failure.
 */
#include "features/workspace/domain/created_workspace.h"

#include "core/json/json.h"

namespace quillora {

std::optional<CreatedWorkspace> CreatedWorkspace::tryFrom(const Json &json)
{
    const Json *workspace = lenientObject(json, "workspace");
    if (!workspace)
        return std::nullopt;
    auto id = lenientString(*workspace, "id");
    if (!id || id->isEmpty())
        return std::nullopt;
    return CreatedWorkspace{std::move(*id)};
}

} // namespace quillora
