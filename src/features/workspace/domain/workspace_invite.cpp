/*
 * Reads invites strictly where later decisions depend on a value, the id and the times, and
 * leniently elsewhere. The state stored is the server's at the time of the reply; stateAt then
 * works out what it has become at a given moment without changing the invite.
 */
#include "features/workspace/domain/workspace_invite.h"

#include "core/json/json.h"
#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

Instant timeOf(const QString &text, const char *key)
{
    const auto instant = parseIso8601(text);
    if (!instant)
        throw FormatException(
            QStringLiteral("invite with an unreadable %1").arg(QLatin1String(key)));
    return *instant;
}

} // namespace

WorkspaceInvite WorkspaceInvite::fromJson(const Json &json)
{
    const auto id = lenientString(json, "id");
    const auto expires = lenientString(json, "expiresAt");
    if (!id || id->isEmpty() || !expires)
        throw FormatException("invite without an id or an expiry");

    WorkspaceInvite invite;
    invite.id = *id;
    if (const auto state = lenientString(json, "state"))
        invite.state =
            fromName<WorkspaceInviteState>(*state).value_or(WorkspaceInviteState::unknown);
    invite.expiresAt = timeOf(*expires, "expiresAt");
    // A limit of 0 must not be stored: stateAt would find 0 uses >= 0 and call an unused invite
    // exhausted.
    if (const auto maxUses = lenientInt(json, "maxUses"); maxUses && *maxUses >= 1)
        invite.maxUses = maxUses;
    if (const auto used = lenientInt(json, "usedCount"); used && *used >= 1)
        invite.usedCount = *used;
    // Only an absent "createdAt" borrows the expiry text; one that is present but unreadable still
    // throws.
    invite.createdAt = timeOf(lenientString(json, "createdAt").value_or(*expires), "createdAt");
    // An unreadable revocation time is dropped without failing the invite, as stateAt relies on
    // the state alone.
    if (const auto revoked = lenientString(json, "revokedAt"))
        invite.revokedAt = parseIso8601(*revoked);
    invite.email = trimmedNonBlank(lenientString(json, "email"));
    invite.label = trimmedNonBlank(lenientString(json, "label"));
    return invite;
}

WorkspaceInviteState WorkspaceInvite::stateAt(Instant moment) const
{
    // Only an active state is re-examined, so a revoked invite stays revoked after its expiry.
    // Expiry is tested before use: with 5 of 5 uses the result is exhausted until the expiry, then
    // expired.
    if (state != WorkspaceInviteState::active)
        return state;
    if (!(expiresAt > moment))
        return WorkspaceInviteState::expired;
    if (maxUses && usedCount >= *maxUses)
        return WorkspaceInviteState::exhausted;
    return WorkspaceInviteState::active;
}

CreatedInvite CreatedInvite::fromJson(const Json &json)
{
    const Json *invite = lenientObject(json, "invite");
    const auto url = lenientString(json, "url");
    if (!invite || !url || url->isEmpty())
        throw FormatException("create answered without an invite or a url");
    return CreatedInvite{WorkspaceInvite::fromJson(*invite), *url};
}

QString CreatedInvite::toString() const
{
    return QStringLiteral("CreatedInvite(%1)").arg(invite.id);
}

} // namespace quillora
