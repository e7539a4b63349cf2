/*
 * Turns a session-context reply into a person, a workspace and the rights held in it. fromJson()
 * reads the memberships, chooses one that is not pending deletion, and uses it to fill in what the
 * top level of the reply leaves out. maybeFrom() decides beforehand whether there is any workspace
 * to read, and activeIn() switches to another membership without a new reply.
 */
#include "features/auth/domain/session_context.h"

#include "core/json/json.h"

namespace quillora {

namespace {

const QString kWithoutUser = QStringLiteral("session context without a user");

// Counts only objects, as fromJson() does, so an array such as [null] is the same as no
// membership.
bool hasMembershipObject(const Json &json)
{
    const Json *memberships = lenientArray(json, "memberships");
    if (!memberships)
        return false;
    for (const Json &element : *memberships) {
        if (element.is_object())
            return true;
    }
    return false;
}

} // namespace

SessionContext SessionContext::fromJson(const Json &json, const std::optional<QString> &preferred)
{
    const Json *userJson = lenientObject(json, "user");
    if (!userJson)
        throw FormatException(kWithoutUser);

    SessionContext context;
    context.user = AuthUser::fromJson(*userJson);

    if (const Json *memberships = lenientArray(json, "memberships")) {
        for (const Json &element : *memberships) {
            if (element.is_object())
                context.memberships.append(WorkspaceMembership::fromJson(element));
        }
    }

    // Both point into `context.memberships`, so that list must not be changed while `chosen` is
    // still in use below; an append could move its elements.
    const WorkspaceMembership *chosen = nullptr;
    const WorkspaceMembership *firstActive = nullptr;
    for (const auto &membership : std::as_const(context.memberships)) {
        // A workspace pending deletion is skipped even when it is the preferred one; the first
        // active membership then takes its place.
        if (membership.workspace.isPendingDeletion())
            continue;
        if (!firstActive)
            firstActive = &membership;
        if (preferred && membership.workspace.id == *preferred) {
            chosen = &membership;
            break;
        }
    }
    if (!chosen)
        chosen = firstActive;

    const Json *top = findMember(json, "workspace");
    if (top && top->is_null())
        top = nullptr;
    const bool topPending = top && top->is_object()
        && lenientString(*top, "state") == QStringLiteral("pending_deletion");
    // A top-level value that is neither null nor an object still counts as usable, so it ends in
    // the exception below instead of falling back to a membership.
    const bool topUsable = top && !topPending;

    // A usable top-level workspace wins even over `preferred`, then comes the chosen membership.
    // The first membership is the last resort: it is pending deletion by then, and
    // `hasActiveWorkspace` stays false. A pending top-level workspace without any membership
    // leaves this null, and the check below throws.
    Json workspaceJson;
    if (topUsable)
        workspaceJson = *top;
    else if (chosen)
        workspaceJson = chosen->workspace.toJson();
    else if (!context.memberships.isEmpty())
        workspaceJson = context.memberships.first().workspace.toJson();
    if (!workspaceJson.is_object())
        throw FormatException("session context without a workspace or a membership");
    context.workspace = Workspace::fromJson(workspaceJson);

    context.hasActiveWorkspace = chosen != nullptr || topUsable;

    // When neither the reply nor a chosen membership gives a role, the default from the struct
    // stays.
    if (const auto role = scalarAsText(findMember(json, "role")))
        context.role = *role;
    else if (chosen)
        context.role = chosen->role;

    if (const Json *capabilities = lenientArray(json, "capabilities"))
        context.capabilities = capabilitiesFromJson(*capabilities);
    else if (chosen)
        context.capabilities = chosen->capabilities;

    context.identitySubject = optionalString(json, "identitySubject");
    return context;
}

std::optional<SessionContext> SessionContext::maybeFrom(const Json &json,
                                                        const std::optional<QString> &preferred)
{
    // fromJson() throws when there is neither a workspace nor a membership, so a person who has
    // none must be told apart before it is called.
    if (lenientObject(json, "workspace") || hasMembershipObject(json))
        return fromJson(json, preferred);
    if (lenientObject(json, "user"))
        return std::nullopt;
    throw FormatException(kWithoutUser);
}

// Sets `hasActiveWorkspace` without looking at the workspace's state, so the caller must pass a
// membership that is not pending deletion.
SessionContext SessionContext::activeIn(const WorkspaceMembership &membership) const
{
    SessionContext next = *this;
    next.workspace = membership.workspace;
    next.role = membership.role;
    next.capabilities = membership.capabilities;
    next.hasActiveWorkspace = true;
    return next;
}

QList<WorkspaceMembership> SessionContext::pendingMemberships() const
{
    QList<WorkspaceMembership> pending;
    for (const auto &membership : memberships) {
        if (membership.workspace.isPendingDeletion())
            pending.append(membership);
    }
    return pending;
}

} // namespace quillora
