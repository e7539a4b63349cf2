#pragma once
// A recording that runs in a gazebo, or is in its grace period.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QString>

namespace quillora {

struct ActiveRecordingSession {
    QString id;
    QString status;       // "active" or "grace"
    QString availability; // as the server sent it: "pending", "ready", "partial", "failed", "expired"
    Instant startedAt;

    // Throws FormatException("gazebo.activeRecordingSession") unless `id` is a non-empty string,
    // `status` is "active" or "grace", `availability` is a string and `startedAt` a readable
    // ISO-8601 time.
    static ActiveRecordingSession fromJson(const Json &json);

    // Whether a gazebo carrying this object keeps it: a recognised status and availability.
    static bool isRecognised(const Json &json);

    // "id", "status", "availability", "startedAt", "endedAt" (always null).
    Json toJson() const;

    bool operator==(const ActiveRecordingSession &) const = default;
};

} // namespace quillora
