#pragma once
// The review data of one recording session: the transcript's state, the replay, who spoke
// when, and the transcribed lines.

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo_recording_enums.h"
#include "features/gazebos/domain/recording_replay.h"
#include "features/gazebos/domain/recording_segments.h"

#include <QList>
#include <QString>

namespace quillora {

struct GazeboRecordingExperience {
    QString sessionId; // non-empty
    RecordingTranscriptStatus status = RecordingTranscriptStatus::unknown;
    RecordingReplay replay;
    QList<RecordingSpeechSegment> speechSegments; // server order
    QList<RecordingTranscriptSegment> segments;   // server order

    // The end of the last speech: the largest end time of the speech segments, zero without
    // any. The player uses it as the length of the speech timeline.
    DecimalInteger speechEndMs() const;

    // Throws FormatException: "recording experience" unless "sessionId" is a non-empty string
    // and "speechSegments" and "segments" are arrays; "recording object" for a "replay" or a
    // segment that is not an object; otherwise the refusal of the replay or segment reader.
    static GazeboRecordingExperience fromJson(const Json &json);

    bool operator==(const GazeboRecordingExperience &) const = default;
};

} // namespace quillora
