#pragma once
// What a call needs to enter the media room of a gazebo: the reply of the ticket endpoints.
// The token is a credential: it never goes into a log line.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "features/gazebos/domain/gazebo.h"

#include <QString>

namespace quillora {

struct GazeboTicket {
    QString url;   // the media server address
    QString token; // the media server access token
    Instant expiresAt;
    Gazebo gazebo; // as the server sees it at ticket time

    // Throws GazeboReplyShapeException unless "url" and "token" are non-empty strings and
    // "expiresAt" a readable ISO-8601 string; FormatException("object expected") when "gazebo"
    // is not an object, or the gazebo reader's refusal.
    static GazeboTicket fromJson(const Json &json);

    bool operator==(const GazeboTicket &) const = default;
};

} // namespace quillora
