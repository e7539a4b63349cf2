/*
 * Reads one entry of a recording session list, refusing it for a bad id or time but letting an
 * unrecognised availability through as unknown.
 */
#include "features/gazebos/domain/gazebo_recording_session.h"

#include "features/gazebos/domain/gazebo_reading.h"

namespace quillora {

GazeboRecordingSessionSummary GazeboRecordingSessionSummary::fromJson(const Json &json)
{
    using namespace gazebo_reading;
    const auto id = text(findMember(json, "id"));
    const auto startedAt = anyTime(findMember(json, "startedAt"));
    const Json *endedAt = findMember(json, "endedAt");
    // The end time is validated but not kept, so an unreadable one still refuses the entry.
    const bool endReadable = !endedAt || endedAt->is_null() || anyTime(endedAt);
    if (!id || id->isEmpty() || !startedAt || !endReadable)
        throw FormatException("recording session summary");
    return GazeboRecordingSessionSummary{
        *id, recordingEnumOf<GazeboRecordingAvailability>(findMember(json, "availability")),
        *startedAt};
}

} // namespace quillora
