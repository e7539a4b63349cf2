/*
 * Groups speech by speaker and offers the lanes and the transcript lines to QML as two flat list
 * models. Each compares a new list with the one it holds and resets only on a difference, so
 * receiving the same data again does not rebuild the view's rows. In the lines model m_active runs
 * parallel to m_segments and remembers which rows were last marked, which lets a moving position
 * report only the rows that flip.
 */
#include "features/gazebos/recordings/recording_player_lists.h"

#include "features/gazebos/recordings/recording_labels.h"
#include "features/gazebos/recordings/recording_player_rules.h"

#include <QVariantMap>

namespace quillora {

// The hash leads from a member id to a position in the lanes, not to a lane's address, because
// appending may move the lanes in memory. Segments of members A, B, A give lane 0 with the first
// and third segment and lane 1 with the second.
QList<RecordingLane> recordingLanes(const QList<RecordingSpeechSegment> &segments)
{
    QList<RecordingLane> lanes;
    QHash<QString, qsizetype> index;
    for (const RecordingSpeechSegment &segment : segments) {
        auto found = index.constFind(segment.memberUserId);
        if (found == index.cend()) {
            // The size before the append is the index the new lane is about to get.
            found = index.insert(segment.memberUserId, lanes.size());
            lanes.append({segment.memberUserId, segment.speakerDisplayName,
                          recordingSpeakerColor(segment.memberUserId), {}});
        }
        lanes[*found].segments.append(segment);
    }
    return lanes;
}

int RecordingLanesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent, which would be a row, reports none.
    return parent.isValid() ? 0 : int(m_lanes.size());
}

QVariant RecordingLanesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_lanes.size())
        return {};
    const RecordingLane &lane = m_lanes.at(index.row());
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return lane.displayName;
    case ColorRole:
        return lane.color;
    case MemberRole:
        return lane.memberUserId;
    // The list of maps is built anew on each read and follows the order of the segments, without
    // sorting or merging them. Times are passed as double, the number type of QML, which is exact
    // for whole milliseconds up to 2^53.
    case StretchesRole: {
        QVariantList stretches;
        for (const RecordingSpeechSegment &segment : lane.segments) {
            const qint64 start = recordingMs(segment.sessionStartMs);
            stretches.append(QVariantMap{
                {QStringLiteral("segmentId"), segment.id},
                {QStringLiteral("startMs"), double(start)},
                {QStringLiteral("endMs"), double(recordingMs(segment.sessionEndMs))},
                {QStringLiteral("tooltip"),
                 lane.displayName + QStringLiteral(" · ") + recordingTimeLabel(start)}});
        }
        return stretches;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordingLanesModel::roleNames() const
{
    // Delegates find the data by these strings, so renaming one breaks the QML without a compile
    // error here.
    return {{NameRole, "name"}, {ColorRole, "laneColor"}, {StretchesRole, "stretches"},
            {MemberRole, "memberUserId"}};
}

void RecordingLanesModel::setSegments(const QList<RecordingSpeechSegment> &segments)
{
    QList<RecordingLane> lanes = recordingLanes(segments);
    // The comparison covers every field of a lane, so a changed name is enough for a reset even
    // when the times are the same.
    if (lanes == m_lanes)
        return;
    beginResetModel();
    m_lanes = std::move(lanes);
    endResetModel();
}

int RecordingLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_segments.size());
}

QVariant RecordingLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_segments.size())
        return {};
    const RecordingTranscriptSegment &line = m_segments.at(index.row());
    switch (role) {
    case LineIdRole:
        return line.id;
    case StartMsRole:
        return double(recordingMs(line.sessionStartMs));
    case TimeRole:
        return recordingTimeLabel(recordingMs(line.sessionStartMs));
    case ColorRole:
        return recordingSpeakerColor(line.memberUserId);
    case TextRole:
    case Qt::DisplayRole:
        return line.speakerDisplayName + QStringLiteral(": ") + line.text;
    case ActiveRole:
        // Each line has its own flag, so lines that overlap in time can be active together.
        return m_active.value(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordingLinesModel::roleNames() const
{
    return {{LineIdRole, "lineId"}, {StartMsRole, "startMs"}, {TimeRole, "time"},
            {ColorRole, "lineColor"}, {TextRole, "lineText"}, {ActiveRole, "active"}};
}

void RecordingLinesModel::setSegments(const QList<RecordingTranscriptSegment> &segments,
                                      qint64 positionMs)
{
    // The same lines may come with another position, so the marks are still brought up to date,
    // but without a reset that would make the view rebuild its rows.
    if (segments == m_segments) {
        setPosition(positionMs);
        return;
    }
    beginResetModel();
    m_segments = segments;
    // The flags are resized and computed inside the reset, so a view never reads new lines with
    // the old marks. Both lists must keep the same length, as setPosition indexes them together.
    m_active = QList<bool>(m_segments.size(), false);
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        m_active[i] = recordingLineActive(recordingMs(m_segments[i].sessionStartMs),
                                          recordingMs(m_segments[i].sessionEndMs), positionMs);
    endResetModel();
}

// Every line is tested on each call, but only a flip is signalled. When playback passes from row 2
// to row 3, those two rows are told and the others stay untouched.
void RecordingLinesModel::setPosition(qint64 positionMs)
{
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const bool active = recordingLineActive(recordingMs(m_segments[i].sessionStartMs),
                                                recordingMs(m_segments[i].sessionEndMs),
                                                positionMs);
        if (active == m_active[i])
            continue;
        // Stored before the signal, because views answer it by reading ActiveRole again.
        m_active[i] = active;
        const QModelIndex at = index(int(i), 0);
        emit dataChanged(at, at, {ActiveRole});
    }
}

// With overlapping lines this is the lowest active row, which need not be the one that started
// last.
int RecordingLinesModel::firstActive() const
{
    return int(m_active.indexOf(true));
}

} // namespace quillora

#include "moc_recording_player_lists.cpp"
