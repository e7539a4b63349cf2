/*
 * Assembles the review data of a recording session from JSON and works out where its speech ends.
 * The id and both arrays are checked before anything is built; the replay and the segments then go
 * to their own readers, whose exceptions pass through. One bad segment therefore refuses the whole
 * record.
 */
#include "features/gazebos/domain/gazebo_recording_experience.h"

#include "features/gazebos/domain/gazebo_reading.h"

namespace quillora {

namespace {

// Returns its argument so that the check can wrap the value handed to a reader. The reference is
// valid only as long as the JSON passed in.
const Json &recordingObject(const Json &value)
{
    if (!value.is_object())
        throw FormatException("recording object");
    return value;
}

} // namespace

DecimalInteger GazeboRecordingExperience::speechEndMs() const
{
    DecimalInteger end;
    // Reading does not enforce an order by end time, so the last segment may not end last: ends of
    // 4000, 9000 and 7000 give 9000.
    for (const RecordingSpeechSegment &segment : speechSegments)
        end = std::max(end, segment.sessionEndMs);
    return end;
}

GazeboRecordingExperience GazeboRecordingExperience::fromJson(const Json &json)
{
    using namespace gazebo_reading;
    const auto sessionId = text(findMember(json, "sessionId"));
    const Json *speech = findMember(json, "speechSegments");
    const Json *lines = findMember(json, "segments");
    if (!sessionId || sessionId->isEmpty() || !speech || !speech->is_array() || !lines
        || !lines->is_array())
        throw FormatException("recording experience");

    GazeboRecordingExperience experience;
    experience.sessionId = *sessionId;
    experience.status = recordingEnumOf<RecordingTranscriptStatus>(findMember(json, "status"));
    // Absence is tested separately because recordingObject takes a reference and the pointer may
    // be null.
    const Json *replay = findMember(json, "replay");
    if (!replay)
        throw FormatException("recording object");
    experience.replay = RecordingReplay::fromJson(recordingObject(*replay));
    for (const Json &segment : *speech)
        experience.speechSegments.append(RecordingSpeechSegment::fromJson(recordingObject(segment)));
    for (const Json &segment : *lines)
        experience.segments.append(RecordingTranscriptSegment::fromJson(recordingObject(segment)));
    return experience;
}

} // namespace quillora
