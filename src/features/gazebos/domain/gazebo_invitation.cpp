/*
 * Turns the JSON record of an invitation into a GazeboInvitation or throws. The values are first
 * read into optionals through the shared reading helpers, and the struct is filled only once
 * version, time, presentation and state have passed. The ids come last, so a record with several
 * faults is refused for its time or version before an id is named.
 */
#include "features/gazebos/domain/gazebo_invitation.h"

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo_reading.h"

#include <array>
#include <string_view>

namespace quillora {

GazeboInvitation GazeboInvitation::fromJson(const Json &json)
{
    using namespace gazebo_reading;
    const auto expiresText = text(findMember(json, "expiresAt"));
    if (!expiresText || expiresText->isEmpty())
        throw FormatException("expiresAt");
    // An unreadable time is not refused at this point: the empty result joins the combined check
    // below. A text such as "soon" therefore gives the general message, while a missing or empty
    // one gives "expiresAt".
    const auto expiresAt = parseIso8601(*expiresText);
    const auto presentation = text(findMember(json, "presentation"));
    const auto state = text(findMember(json, "state"));
    const auto presentationValue =
        presentation ? fromName<GazeboInvitationPresentation>(*presentation) : std::nullopt;
    const auto stateValue = state ? fromName<GazeboInvitationState>(*state) : std::nullopt;
    const auto version = exactInteger(findMember(json, "version"));
    if (!version || *version < 1 || !expiresAt || !presentationValue || !stateValue)
        throw FormatException("invalid Gazebo invitation");

    GazeboInvitation invitation;
    // Pairing each key with a pointer to member lets one loop read and check the ids. The order of
    // the table decides which key is named when several are bad.
    constexpr std::array<std::pair<std::string_view, QString GazeboInvitation::*>, 6> kIds = {{
        {"id", &GazeboInvitation::id},
        {"gazeboId", &GazeboInvitation::gazeboId},
        {"chatId", &GazeboInvitation::chatId},
        {"messageId", &GazeboInvitation::messageId},
        {"inviterId", &GazeboInvitation::inviterId},
        {"recipientId", &GazeboInvitation::recipientId},
    }};
    for (const auto &[key, member] : kIds) {
        const auto value = text(findMember(json, key));
        if (!value || value->isEmpty())
            throw FormatException(QString::fromLatin1(key.data(), qsizetype(key.size())));
        invitation.*member = *value;
    }
    invitation.version = *version;
    invitation.expiresAt = *expiresAt;
    invitation.presentation = *presentationValue;
    invitation.state = *stateValue;
    return invitation;
}

} // namespace quillora
