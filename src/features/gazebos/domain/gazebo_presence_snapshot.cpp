/*
 * Builds a presence snapshot in two stages that fail differently. The top-level members are
 * checked first and raise GazeboReplyShapeException; the gazebo entries are then walked and raise
 * a plain FormatException. The first type derives from the second, so a handler that must tell
 * them apart has to catch GazeboReplyShapeException first.
 */
#include "features/gazebos/domain/gazebo_presence_snapshot.h"

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo_reading.h"
#include "features/gazebos/domain/gazebo_reply_shape_exception.h"

namespace quillora {

GazeboPresenceSnapshot GazeboPresenceSnapshot::fromJson(const Json &json)
{
    using namespace gazebo_reading;
    const auto revision = exactInteger(findMember(json, "revision"));
    if (!revision || *revision < 0)
        throw GazeboReplyShapeException("gazebo presence reply: revision");
    const auto capturedAt = anyTime(findMember(json, "capturedAt"));
    if (!capturedAt)
        throw GazeboReplyShapeException("gazebo presence reply: capturedAt");
    const Json *gazebos = findMember(json, "gazebos");
    if (!gazebos || !gazebos->is_object())
        throw GazeboReplyShapeException("gazebo presence reply: gazebos");

    GazeboPresenceSnapshot snapshot;
    snapshot.revision = *revision;
    snapshot.capturedAt = *capturedAt;
    for (const auto &[id, participants] : gazebos->items()) {
        // An empty array is valid and gives a gazebo with no participants.
        if (id.empty() || !participants.is_array())
            throw FormatException("presence gazebo");
        std::vector<Json> list;
        list.reserve(participants.size());
        for (const Json &participant : participants) {
            // Only the outer type is checked. The participant's members are not examined and are
            // copied as raw JSON, so whoever uses them has to validate them.
            if (!participant.is_object())
                throw FormatException("object expected");
            list.push_back(participant);
        }
        snapshot.gazebos.insert(toQString(id), std::move(list));
    }
    return snapshot;
}

} // namespace quillora
