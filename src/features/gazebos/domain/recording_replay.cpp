/*
 * Reads a recording's replay state from JSON, refusing replies that contradict themselves.
 */
#include "features/gazebos/domain/recording_replay.h"

#include "features/gazebos/domain/gazebo_reading.h"
#include "features/gazebos/domain/decimal_integer.h"

namespace quillora {

RecordingReplay RecordingReplay::fromJson(const Json &json)
{
    using namespace gazebo_reading;
    RecordingReplay replay;
    replay.status = recordingEnumOf<RecordingReplayStatus>(findMember(json, "status"));
    const auto refuse = [] { return FormatException("recording replay"); };

    // A null member counts as absent.
    const auto present = [&json](std::string_view key) -> const Json * {
        const Json *value = findMember(json, key);
        return value && !value->is_null() ? value : nullptr;
    };
    const Json *duration = present("durationMs");
    // The duration is checked but not kept: RecordingReplay has no field for it, and its presence
    // matters again only in the ready test below.
    if (duration && !DecimalInteger::fromJson(duration))
        throw refuse();
    if (const Json *path = present("playbackPath")) {
        const auto pathText = text(path);
        if (!pathText || !pathText->startsWith(QLatin1String("/v1/")))
            throw refuse();
        replay.playbackPath = *pathText;
    }
    // A status other than ready may lack both members; a ready one with a path but a null
    // durationMs is refused.
    if (replay.status == RecordingReplayStatus::ready && (!duration || !replay.playbackPath))
        throw refuse();
    return replay;
}

} // namespace quillora
