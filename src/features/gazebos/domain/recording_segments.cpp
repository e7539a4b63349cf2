/*
 * Reads speech and transcript segments from JSON; a transcript segment is first read as a speech
 * segment, so both obey the same id and time rules.
 */
#include "features/gazebos/domain/recording_segments.h"

#include "core/json/json.h"
#include "core/util/trim_unicode.h"
#include "features/gazebos/domain/gazebo_reading.h"

namespace quillora {

RecordingSpeechSegment RecordingSpeechSegment::fromJson(const Json &json)
{
    using namespace gazebo_reading;
    const auto start = DecimalInteger::fromJson(findMember(json, "sessionStartMs"));
    const auto end = DecimalInteger::fromJson(findMember(json, "sessionEndMs"));
    const auto nonEmpty = [&json](std::string_view key) {
        // Missing, non-string and empty values all become nullopt, which the single check below
        // refuses.
        auto value = text(findMember(json, key));
        return value && !value->isEmpty() ? value : std::nullopt;
    };
    const auto id = nonEmpty("id");
    const auto recordingId = nonEmpty("recordingId");
    const auto memberUserId = nonEmpty("memberUserId");
    const auto speaker = nonEmpty("speakerDisplayName");
    // The end must be strictly later: 1500 to 1500 is refused, 1500 to 1501 passes. The optionals
    // are tested before either is dereferenced.
    if (!id || !recordingId || !memberUserId || !speaker || !start || !end || !(*end > *start))
        throw FormatException("recording speech segment");
    return RecordingSpeechSegment{*id, *recordingId, *memberUserId, *speaker, *start, *end};
}

RecordingTranscriptSegment RecordingTranscriptSegment::fromJson(const Json &json)
{
    // recordingId is required here too, though the transcript segment does not keep it.
    const RecordingSpeechSegment speech = RecordingSpeechSegment::fromJson(json);
    const auto line = gazebo_reading::text(findMember(json, "text"));
    const QString trimmed = line ? trimUnicode(*line) : QString();
    if (trimmed.isEmpty())
        throw FormatException("recording transcript segment");
    return RecordingTranscriptSegment{speech.id,     speech.memberUserId,   speech.speakerDisplayName,
                                      trimmed,       speech.sessionStartMs, speech.sessionEndMs};
}

} // namespace quillora
