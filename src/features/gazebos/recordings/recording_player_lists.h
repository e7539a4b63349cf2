#pragma once
// What the recording player lists: one lane per speaker (in the order of each member's first
// stretch, labelled with the name of that stretch) and the transcript lines with the one that
// plays now marked active.

#include "features/gazebos/domain/gazebo_recording_experience.h"

#include <QAbstractListModel>
#include <QColor>
#include <QVariantList>

namespace quillora {

struct RecordingLane {
    QString memberUserId;
    QString displayName;
    QColor color;
    QList<RecordingSpeechSegment> segments; // in list order
    bool operator==(const RecordingLane &) const = default;
};

// The speech segments grouped by member, one lane per member in the order of first appearance.
QList<RecordingLane> recordingLanes(const QList<RecordingSpeechSegment> &segments);

class RecordingLanesModel : public QAbstractListModel {
    Q_OBJECT
public:
    // `stretches`: a list of {segmentId, startMs, endMs, tooltip} maps.
    enum Role { NameRole = Qt::UserRole + 1, ColorRole, StretchesRole, MemberRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the lanes; nothing changes when they are the same.
    void setSegments(const QList<RecordingSpeechSegment> &segments);
    const QList<RecordingLane> &lanes() const { return m_lanes; }

private:
    QList<RecordingLane> m_lanes;
};

class RecordingLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        LineIdRole = Qt::UserRole + 1,
        StartMsRole,
        TimeRole,
        ColorRole,
        TextRole,
        ActiveRole
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the lines; nothing changes when they are the same.
    void setSegments(const QList<RecordingTranscriptSegment> &segments, qint64 positionMs);
    // Marks the lines active at `positionMs`, telling only the rows that changed.
    void setPosition(qint64 positionMs);
    // The first active row, or -1.
    int firstActive() const;
    const QList<RecordingTranscriptSegment> &segments() const { return m_segments; }

private:
    QList<RecordingTranscriptSegment> m_segments;
    QList<bool> m_active;
};

} // namespace quillora
