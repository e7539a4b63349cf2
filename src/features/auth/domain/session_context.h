#pragma once
// What the server says about a session: the person, the active workspace, every membership,
// and the role and capabilities in the active workspace.

#include "core/json/json_fwd.h"
#include "features/auth/domain/auth_user.h"
#include "features/auth/domain/workspace.h"
#include "features/auth/domain/workspace_membership.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillora {

struct SessionContext {
    AuthUser user;
    Workspace workspace; // the active one
    QString role = kDefaultWorkspaceRole;
    std::optional<QString> identitySubject;
    QSet<QString> capabilities;
    QList<WorkspaceMembership> memberships; // in reply order
    // False when the person may not work in `workspace` (no active membership).
    bool hasActiveWorkspace = false;

    // Reads a session-context reply. `preferred` picks among the active memberships when the
    // reply leaves the choice to the client. FormatException "session context without a user"
    // or "session context without a workspace or a membership".
    static SessionContext fromJson(const Json &json, const std::optional<QString> &preferred);
    // Like fromJson, but none for a signed-in person without any workspace (a "user" object,
    // no "workspace" object and no membership object).
    static std::optional<SessionContext> maybeFrom(const Json &json,
                                                   const std::optional<QString> &preferred);

    bool can(const QString &capability) const { return capabilities.contains(capability); }
    bool canReadInvites() const { return can(QStringLiteral("workspace.invites.read")); }
    bool canWriteInvites() const { return can(QStringLiteral("workspace.invites.write")); }
    bool canAdministerMembers() const { return can(QStringLiteral("workspace.members.read")); }

    // The same person and memberships with `membership` as the active workspace.
    SessionContext activeIn(const WorkspaceMembership &membership) const;

    // The memberships whose workspace is pending deletion, in order.
    QList<WorkspaceMembership> pendingMemberships() const;

    bool operator==(const SessionContext &) const = default;
};

} // namespace quillora
