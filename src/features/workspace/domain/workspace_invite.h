#pragma once
// An invite link of the workspace or a guest invite of a group, and a creation's answer,
// which alone carries the link's URL.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "core/util/enum_names.h"

#include <QString>

#include <optional>

namespace quillora {

enum class WorkspaceInviteState {
    active,
    revoked,
    expired,
    exhausted,
    unknown,
};
QUILLORA_ENUM_NAMES(WorkspaceInviteState,
                    {WorkspaceInviteState::active, "active"},
                    {WorkspaceInviteState::revoked, "revoked"},
                    {WorkspaceInviteState::expired, "expired"},
                    {WorkspaceInviteState::exhausted, "exhausted"},
                    {WorkspaceInviteState::unknown, "unknown"});

struct WorkspaceInvite {
    QString id;
    WorkspaceInviteState state = WorkspaceInviteState::unknown;
    Instant expiresAt;
    std::optional<qint64> maxUses; // at least 1; none: no use limit
    qint64 usedCount = 0;
    Instant createdAt;
    std::optional<Instant> revokedAt;
    std::optional<QString> email; // trimmed, never blank
    std::optional<QString> label; // trimmed, never blank

    // FormatException("invite without an id or an expiry") without a non-empty text "id" or a
    // text "expiresAt"; FormatException when "expiresAt" or "createdAt" does not read as a
    // time. Everything else is read leniently: an unknown "state" is unknown, a "maxUses"
    // below 1 none, a "usedCount" below 1 (or not an integer) 0, a missing "createdAt" the
    // expiry.
    static WorkspaceInvite fromJson(const Json &json);

    // The state shown at `moment`: an active invite whose expiry is not after the moment is
    // expired; one used up to its limit is exhausted.
    WorkspaceInviteState stateAt(Instant moment) const;

    bool operator==(const WorkspaceInvite &) const = default;
};

struct CreatedInvite {
    WorkspaceInvite invite;
    QString url; // the link: a bearer credential, never logged

    // FormatException("create answered without an invite or a url") unless "invite" is an
    // object and "url" a non-empty text.
    static CreatedInvite fromJson(const Json &json);

    // "CreatedInvite(<invite id>)": the link is never part of a text.
    QString toString() const;

    bool operator==(const CreatedInvite &) const = default;
};

} // namespace quillora
