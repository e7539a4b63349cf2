#pragma once
// One page of the gazebo change feed.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillora {

struct GazeboSyncPage {
    bool resetRequired = false;       // the cursor is no longer usable: reload everything
    std::vector<Json> events;         // event envelopes, as realtime events carry them
    QString nextCursor;               // never empty
    bool hasMore = false;
    qint64 sequence = 0;              // the feed sequence this page reaches
    std::optional<QString> resetReason; // "cursor_expired", "retention_exceeded", "stream_reset"

    // Throws GazeboReplyShapeException unless "schemaVersion" is 1, "resetRequired" and
    // "hasMore" are booleans, "nextCursor" a non-empty string, "sequence" an integer of 0 or
    // more, "retentionWindowSeconds" an integer of 1 or more and "events" an array; a reset page
    // must name a known reason and carry no events and no further page, any other page no
    // reason. Then FormatException("object expected") for an event that is not an object.
    static GazeboSyncPage fromJson(const Json &json);

    bool operator==(const GazeboSyncPage &) const = default;
};

} // namespace quillora
