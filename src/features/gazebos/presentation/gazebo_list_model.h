#pragma once
// The store's gazebos as a list for the screens: one row per gazebo in the store's order
// (position, title, id), with who is in it. Follows the store with incremental changes: rows
// are inserted, removed and moved, and a changed gazebo or a change of its presence updates
// only that row.

#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/domain/gazebo_activity_hint.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace quillora {

class GazeboStore;

class GazeboListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        DescriptionRole,
        PositionRole,
        MaxParticipantsRole,
        VideoEnabledRole,
        ScreenSharingEnabledRole,
        RecordingEnabledRole,
        IsRecordingRole,      // an active recording session is known
        AccessTypeRole,       // "public", "private", "link" or "unknown"
        StatusRole,           // "active", "disabled" or "unknown"
        IsActiveRole,
        ChatIdRole,           // empty for a stand-alone gazebo
        ParticipantCountRole,
        // [{userId, displayName, joinedAt (QDateTime), microphoneMuted}], earliest first
        ParticipantsRole,
    };
    Q_ENUM(Role)

    explicit GazeboListModel(GazeboStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of a gazebo, -1 when it is not listed.
    Q_INVOKABLE int indexOf(const QString &gazeboId) const;
    const Gazebo &gazeboAt(int row) const { return m_rows.at(row).gazebo; }

signals:
    void countChanged();

private:
    struct Row {
        Gazebo gazebo;
        QList<GazeboActivityHint> participants;
    };
    void sync();
    Row rowFor(const Gazebo &gazebo) const;

    QPointer<GazeboStore> m_store;
    QList<Row> m_rows;
};

} // namespace quillora
