#pragma once
// Invitations into a gazebo: the record the server answers when one is created, and the
// enumerations it shares with the invitation chat message.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "core/util/enum_names.h"

#include <QString>

namespace quillora {

enum class GazeboInvitationState { active, ringing, accepted, declined, cancelled, expired, revoked };
QUILLORA_ENUM_NAMES(GazeboInvitationState,
                    {GazeboInvitationState::active, "active"},
                    {GazeboInvitationState::ringing, "ringing"},
                    {GazeboInvitationState::accepted, "accepted"},
                    {GazeboInvitationState::declined, "declined"},
                    {GazeboInvitationState::cancelled, "cancelled"},
                    {GazeboInvitationState::expired, "expired"},
                    {GazeboInvitationState::revoked, "revoked"});

enum class GazeboInvitationPresentation { message, ringing };
QUILLORA_ENUM_NAMES(GazeboInvitationPresentation,
                    {GazeboInvitationPresentation::message, "message"},
                    {GazeboInvitationPresentation::ringing, "ringing"});

struct GazeboInvitation {
    QString id;
    QString gazeboId;
    QString chatId;    // the chat that carries the invitation message
    QString messageId; // that message
    QString inviterId;
    QString recipientId;
    qint64 version = 1;
    Instant expiresAt;
    GazeboInvitationPresentation presentation = GazeboInvitationPresentation::message;
    GazeboInvitationState state = GazeboInvitationState::active;

    // Throws FormatException: "expiresAt" unless it is a non-empty string; "invalid Gazebo
    // invitation" for a version that is not an integer of 1 or more, an unreadable time, or an
    // unknown presentation or state; then the key of the first id that is not a non-empty
    // string ("id", "gazeboId", "chatId", "messageId", "inviterId", "recipientId").
    static GazeboInvitation fromJson(const Json &json);

    bool operator==(const GazeboInvitation &) const = default;
};

// The server accepted an invitation and answered a valid record; nothing of it is read.
struct GazeboInvitationCreated {
    GazeboInvitation invitation;

    bool operator==(const GazeboInvitationCreated &) const = default;
};

} // namespace quillora
