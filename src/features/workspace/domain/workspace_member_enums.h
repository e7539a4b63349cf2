#pragma once
// A member's role and access status in the workspace, and the two member lists an
// administrator looks at.

#include "core/util/enum_names.h"

#include <QString>

#include <optional>

namespace quillora {

enum class WorkspaceRole {
    owner,
    admin,
    member,
    unknown,
};
QUILLORA_ENUM_NAMES(WorkspaceRole,
                    {WorkspaceRole::owner, "owner"},
                    {WorkspaceRole::admin, "admin"},
                    {WorkspaceRole::member, "member"},
                    {WorkspaceRole::unknown, "unknown"});

// "owner", "admin" and "member" by their exact names; anything else, or nothing, is unknown.
WorkspaceRole workspaceRoleOf(const std::optional<QString> &text);

enum class WorkspaceMemberStatus {
    active,
    inactive,
    unknown,
};
QUILLORA_ENUM_NAMES(WorkspaceMemberStatus,
                    {WorkspaceMemberStatus::active, "active"},
                    {WorkspaceMemberStatus::inactive, "inactive"},
                    {WorkspaceMemberStatus::unknown, "unknown"});

// "active" and "inactive" by their exact names; anything else is unknown.
WorkspaceMemberStatus workspaceMemberStatusOf(const std::optional<QString> &text);

// The member lists: people with access, and people whose access was closed. The name is the
// value of the list request's `status` parameter.
enum class WorkspaceMemberFilter {
    active,
    inactive,
};
QUILLORA_ENUM_NAMES(WorkspaceMemberFilter,
                    {WorkspaceMemberFilter::active, "active"},
                    {WorkspaceMemberFilter::inactive, "inactive"});

} // namespace quillora
