#pragma once
// Recording sessions of a gazebo: one session in a list, a page of them, and whether one runs
// now.

#include "core/json/json.h"
#include "core/time/instant.h"
#include "features/gazebos/domain/gazebo_recording_enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct GazeboRecordingSessionSummary {
    QString id; // non-empty
    GazeboRecordingAvailability availability = GazeboRecordingAvailability::unknown;
    Instant startedAt;

    // Throws FormatException("recording session summary") unless "id" is a non-empty string,
    // "startedAt" a readable ISO-8601 string and "endedAt" absent, null or such a string.
    static GazeboRecordingSessionSummary fromJson(const Json &json);

    bool operator==(const GazeboRecordingSessionSummary &) const = default;
};

struct GazeboRecordingSessionPage {
    QList<GazeboRecordingSessionSummary> sessions; // in server order
    bool hasMore = false;
    std::optional<QString> nextCursor; // non-empty whenever hasMore

    bool operator==(const GazeboRecordingSessionPage &) const = default;
};

// Whether a recording runs in a gazebo now.
struct GazeboActiveRecordingState {
    bool active = false;
    std::optional<QString> id;
    std::optional<Instant> startedAt;

    static GazeboActiveRecordingState inactive() { return {}; }
    // Active, with a non-empty id and a start time.
    bool isAffirmative() const { return active && id && !id->isEmpty() && startedAt; }

    bool operator==(const GazeboActiveRecordingState &) const = default;
};

} // namespace quillora
