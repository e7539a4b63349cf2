#pragma once
// The replay file of a recording session.

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo_recording_enums.h"

#include <QString>

#include <optional>

namespace quillora {

struct RecordingReplay {
    RecordingReplayStatus status = RecordingReplayStatus::unknown;
    // A server path beginning with "/v1/"; the playable address is asked for separately.
    std::optional<QString> playbackPath;

    // Throws FormatException("recording replay") when "durationMs" is present but not a string
    // holding a non-negative integer, when "playbackPath" is present but not a string beginning
    // with "/v1/", or when a ready replay lacks either.
    static RecordingReplay fromJson(const Json &json);

    bool operator==(const RecordingReplay &) const = default;
};

} // namespace quillora
