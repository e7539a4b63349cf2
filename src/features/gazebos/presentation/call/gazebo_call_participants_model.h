#pragma once
// The call's participants as a list for the tiles and the compact list, keyed by identity: a
// change of one person's speaking or microphone is a dataChanged of that one row, people who
// come and go are inserted and removed, a new order is moves; never a reset.

#include "features/gazebos/call/gazebo_call_participant.h"

#include <QAbstractListModel>
#include <QList>

namespace quillora {

class GazeboCallParticipantsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdentityRole = Qt::UserRole + 1,
        DisplayNameRole,
        TitleRole,         // the name, with " (вы)" for the signed-in person
        InitialsRole,      // the tile's initials
        FirstInitialRole,  // the compact list's avatar letter
        SpeakingRole,
        SpeakingLitRole,   // speaking with the microphone on: the green border
        MutedRole,
        InMediaRoomRole,
        IsLocalRole,
        AccessibleNameRole,   // the name, " говорит" while speaking
        MicrophoneLabelRole,  // "Микрофон выключен" / "Микрофон включён"
        ListStateRole,        // the compact list's icon: "muted", "speaking", "on" ("" outside the room)
        ListLabelRole,        // "Микрофон выключен", "Говорит", "Микрофон включён"
    };

    explicit GazeboCallParticipantsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<GazeboCallParticipant> &rows() const { return m_rows; }

    // Brings the list to `rows` (identities unique) with inserts, removes, moves and
    // per-row changes.
    void sync(const QList<GazeboCallParticipant> &rows);

signals:
    void countChanged();

private:
    int indexOf(const QString &identity, int from) const;

    QList<GazeboCallParticipant> m_rows;
};

} // namespace quillora
