#pragma once
// Who is in which gazebo right now.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "core/util/ordered_map.h"

#include <QString>

#include <vector>

namespace quillora {

struct GazeboPresenceSnapshot {
    qint64 revision = 0;
    Instant capturedAt;
    // Gazebo id -> its participant objects, both in the order the server sent them.
    OrderedMap<QString, std::vector<Json>> gazebos;

    // Throws GazeboReplyShapeException unless "revision" is an integer of 0 or more,
    // "capturedAt" a readable ISO-8601 string and "gazebos" an object; then
    // FormatException("presence gazebo") for an empty id or a value that is not an array, and
    // FormatException("object expected") for a participant that is not an object.
    static GazeboPresenceSnapshot fromJson(const Json &json);

    bool operator==(const GazeboPresenceSnapshot &) const = default;
};

} // namespace quillora
