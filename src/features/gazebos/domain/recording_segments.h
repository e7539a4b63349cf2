#pragma once
// The stretches of speech and the transcribed lines of a recording session. Times are
// milliseconds from the session's start, of any size, compared exactly.

#include "core/json/json_fwd.h"
#include "features/gazebos/domain/decimal_integer.h"

#include <QString>

namespace quillora {

struct RecordingSpeechSegment {
    QString id;
    QString recordingId;
    QString memberUserId;
    QString speakerDisplayName;
    DecimalInteger sessionStartMs;
    DecimalInteger sessionEndMs; // after the start

    // Throws FormatException("recording speech segment") unless the four ids are non-empty
    // strings and both times are strings of decimal integers, the start not negative and the
    // end after it.
    static RecordingSpeechSegment fromJson(const Json &json);

    bool operator==(const RecordingSpeechSegment &) const = default;
};

struct RecordingTranscriptSegment {
    QString id;
    QString memberUserId;
    QString speakerDisplayName;
    QString text; // trimmed, non-empty
    DecimalInteger sessionStartMs;
    DecimalInteger sessionEndMs;

    // Every rule of the speech segment first (its refusal text included), then "text" must be
    // a string that is not empty once trimmed, else FormatException("recording transcript
    // segment").
    static RecordingTranscriptSegment fromJson(const Json &json);

    bool operator==(const RecordingTranscriptSegment &) const = default;
};

} // namespace quillora
