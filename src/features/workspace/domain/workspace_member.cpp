/*
 * Reads members from server JSON and derives changed copies of them; a held member is not altered
 * in place, so the caller has to store what withStatus() or withRole() returns. Both compare
 * versions before anything else, which lets updates arrive late or twice without undoing a newer
 * state.
 */
#include "features/workspace/domain/workspace_member.h"

#include "core/json/json.h"

namespace quillora {

WorkspaceMember WorkspaceMember::fromJson(const Json &json)
{
    const auto version = lenientInt(json, "version");
    if (!version || *version < 1)
        throw FormatException("workspace member without a version");

    WorkspaceMember member;
    member.user = WorkspaceUser::fromJson(json);
    member.status = workspaceMemberStatusOf(lenientString(json, "status"));
    if (const auto deactivated = lenientString(json, "deactivatedAt"))
        member.deactivatedAt = parseIso8601(*deactivated);
    member.version = *version;
    return member;
}

std::optional<WorkspaceMember> WorkspaceMember::tryFrom(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        return fromJson(json);
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

WorkspaceMember WorkspaceMember::withStatus(WorkspaceMemberStatus newStatus, qint64 newVersion,
                                            std::optional<Instant> newDeactivatedAt) const
{
    // With version 5 held, an update at 4 or 5 changes nothing and one at 6 applies.
    if (version >= newVersion)
        return *this;
    WorkspaceMember next = *this;
    next.status = newStatus;
    next.version = newVersion;
    if (newStatus == WorkspaceMemberStatus::inactive) {
        next.user = user.withPresence(PresenceStatus::offline);
        // `next` began as a copy, so skipping the assignment is what keeps the earlier time.
        if (newDeactivatedAt)
            next.deactivatedAt = newDeactivatedAt;
    } else {
        next.deactivatedAt.reset();
    }
    return next;
}

WorkspaceMember WorkspaceMember::withRole(WorkspaceRole newRole, qint64 newVersion) const
{
    if (version >= newVersion)
        return *this;
    WorkspaceMember next = *this;
    next.user = user.withRole(toName(newRole));
    next.version = newVersion;
    return next;
}

QString WorkspaceMember::toString() const
{
    return QStringLiteral("WorkspaceMember(%1, v%2)").arg(user.id, QString::number(version));
}

} // namespace quillora
