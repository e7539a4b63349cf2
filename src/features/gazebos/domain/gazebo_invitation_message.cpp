/*
 * Reads the payload of an invitation chat message and gives nothing when a rule fails. Type and
 * version are compared before the data is touched, then the members are checked in turn with early
 * returns, and the struct is built only at the end.
 */
#include "features/gazebos/domain/gazebo_invitation_message.h"

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo_reading.h"

namespace quillora {

std::optional<GazeboInvitationMessage>
GazeboInvitationMessage::tryParse(const Json &data, const QString &type, qint64 version)
{
    using namespace gazebo_reading;
    if (type != QLatin1String("gazebo_invitation") || version != 1)
        return std::nullopt;
    const auto invitationId = text(findMember(data, "invitationId"));
    const auto gazeboId = text(findMember(data, "gazeboId"));
    const auto gazeboTitle = text(findMember(data, "gazeboTitle"));
    // Only presence and type count here: empty strings pass, unlike the ids in
    // GazeboInvitation::fromJson.
    if (!invitationId || !gazeboId || !gazeboTitle)
        return std::nullopt;
    const Json *inviter = findMember(data, "inviter");
    if (!inviter || !inviter->is_object())
        return std::nullopt;
    const auto inviterDisplayName = text(findMember(*inviter, "displayName"));
    // "userId" must be a string but is not kept; the result carries just the display name.
    if (!text(findMember(*inviter, "userId")) || !inviterDisplayName)
        return std::nullopt;
    const auto expiresAt = anyTime(findMember(data, "expiresAt"));
    if (!expiresAt)
        return std::nullopt;
    const auto stateText = text(findMember(data, "state"));
    const auto state = stateText ? fromName<GazeboInvitationState>(*stateText) : std::nullopt;
    if (!state)
        return std::nullopt;
    // Required as an integer, yet its value is neither range-checked nor stored, so 0 passes as
    // well as 7.
    const Json *invitationVersion = findMember(data, "invitationVersion");
    if (!invitationVersion || !invitationVersion->is_number_integer())
        return std::nullopt;
    // The values are matched to the members by position. The first four are all QString, so
    // reordering them here or in the struct would still compile and silently swap ids and texts.
    return GazeboInvitationMessage{*invitationId,       *gazeboId,  *gazeboTitle,
                                   *inviterDisplayName, *expiresAt, *state};
}

} // namespace quillora
