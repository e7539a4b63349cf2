#pragma once
// The content of a "gazebo_invitation" chat message, as the invitation card shows it.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "features/gazebos/domain/gazebo_invitation.h"

#include <QString>

#include <optional>

namespace quillora {

struct GazeboInvitationMessage {
    QString invitationId; // may be empty
    QString gazeboId;
    QString gazeboTitle;
    QString inviterDisplayName;
    Instant expiresAt;
    GazeboInvitationState state = GazeboInvitationState::active;

    // The message of a content's data, type and version; none unless the type is
    // "gazebo_invitation" of version 1 and the data holds string "invitationId", "gazeboId"
    // and "gazeboTitle", an "inviter" object with string "userId" and "displayName", a readable
    // ISO-8601 "expiresAt", a known "state" and an integer "invitationVersion". Never fails.
    static std::optional<GazeboInvitationMessage> tryParse(const Json &data, const QString &type,
                                                           qint64 version);

    bool operator==(const GazeboInvitationMessage &) const = default;
};

} // namespace quillora
