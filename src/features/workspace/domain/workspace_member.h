#pragma once
// A member of the active workspace as an administrator sees it: the person, the access status,
// when the access was closed, and the membership version that the server raises with every
// change. The version is sent back as the expected version of a command and orders competing
// updates.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "features/users/domain/workspace_user.h"
#include "features/workspace/domain/workspace_member_enums.h"

#include <QString>

#include <optional>

namespace quillora {

struct WorkspaceMember {
    WorkspaceUser user; // the member's role is the user's role text
    WorkspaceMemberStatus status = WorkspaceMemberStatus::unknown;
    std::optional<Instant> deactivatedAt; // when the access was closed
    qint64 version = 1;                   // always above 0

    // A workspace user object with "status", "deactivatedAt" and "version". "version" is
    // checked first and must be a JSON integer above 0 (FormatException "workspace member
    // without a version"); then the user part is read (FormatException "user without an id",
    // or naming a member of the wrong JSON type). An unknown status reads as unknown, an
    // unreadable "deactivatedAt" as none.
    static WorkspaceMember fromJson(const Json &json);
    static std::optional<WorkspaceMember> tryFrom(const Json &json);

    const QString &id() const { return user.id; }
    WorkspaceRole role() const { return workspaceRoleOf(user.role); }
    QString title() const { return user.title(); }

    // This member unchanged when its own version is at least `newVersion`. Otherwise the
    // member at the new status and version: an inactive member shows offline (last seen kept)
    // and keeps its previous deactivation time when none is given; other statuses have none.
    WorkspaceMember withStatus(WorkspaceMemberStatus newStatus, qint64 newVersion,
                               std::optional<Instant> newDeactivatedAt = std::nullopt) const;
    // This member unchanged when its own version is at least `newVersion`; otherwise with the
    // role's name as the user's role and the new version.
    WorkspaceMember withRole(WorkspaceRole newRole, qint64 newVersion) const;

    // "WorkspaceMember(<user id>, v<version>)".
    QString toString() const;

    bool operator==(const WorkspaceMember &) const = default;
};

} // namespace quillora
