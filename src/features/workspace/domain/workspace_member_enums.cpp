/*
 * Turns role and status texts into enum values, with absent and unrecognised text both ending as
 * unknown, so callers need no error path.
 */
#include "features/workspace/domain/workspace_member_enums.h"

namespace quillora {

WorkspaceRole workspaceRoleOf(const std::optional<QString> &text)
{
    if (!text || *text == u"unknown")
        return WorkspaceRole::unknown;
    return fromName<WorkspaceRole>(*text).value_or(WorkspaceRole::unknown);
}

WorkspaceMemberStatus workspaceMemberStatusOf(const std::optional<QString> &text)
{
    if (!text || *text == u"unknown")
        return WorkspaceMemberStatus::unknown;
    return fromName<WorkspaceMemberStatus>(*text).value_or(WorkspaceMemberStatus::unknown);
}

} // namespace quillora
