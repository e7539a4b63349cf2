#pragma once
// The pure rules of the recording player: the time label, a speaker's colour, the proportions of
// a speech lane, and which transcript line is active. Times are whole milliseconds from the
// start of the recording session.

#include <QColor>
#include <QString>

namespace quillora {

// "m:ss": whole minutes with as many digits as needed, seconds zero-padded (0:00, 1:05, 75:30).
QString recordingTimeLabel(qint64 ms);
// One of six colours chosen from the member's user id alone, so a person has the same colour in
// the lanes and the transcript.
QColor recordingSpeakerColor(const QString &memberUserId);
// value / total clamped to 0..1; 0 when total is not above 0.
double recordingRatio(double value, double total);

// Where a stretch of speech sits in a lane `width` wide: from its start, at least 2 px wide so a
// very short stretch stays visible (in a lane narrower than 2 px, the lane's width).
struct RecordingStretch {
    double x = 0;
    double width = 0;
    bool operator==(const RecordingStretch &) const = default;
};
RecordingStretch recordingStretch(qint64 startMs, qint64 endMs, qint64 speechEndMs, double width);
// The playhead's x in a lane `width` wide, kept inside it (0..width − 1).
double recordingPlayhead(qint64 positionMs, qint64 speechEndMs, double width);
// A line is active from its start (included) to its end (excluded).
bool recordingLineActive(qint64 startMs, qint64 endMs, qint64 positionMs);

} // namespace quillora
