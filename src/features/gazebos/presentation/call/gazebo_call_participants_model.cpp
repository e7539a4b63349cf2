/*
 * Shows the call's participants as list rows and turns each new snapshot into small model changes.
 * sync() first removes those who left, then walks the wanted order, so that the rows before the
 * current target already match the snapshot. data() derives the shown texts and states from the
 * stored participant on each request, so a changed row has no cached text to update. Identities
 * must be unique within a snapshot, since rows are matched by identity alone.
 */
#include "features/gazebos/presentation/call/gazebo_call_participants_model.h"

#include "features/gazebos/presentation/call/gazebo_call_screen_rules.h"

#include <QSet>

namespace quillora {

GazeboCallParticipantsModel::GazeboCallParticipantsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int GazeboCallParticipantsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GazeboCallParticipantsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GazeboCallParticipant &row = m_rows.at(index.row());
    const bool lit = row.speaking && !row.muted;
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole:
        return row.displayName;
    case IdentityRole:
        return row.identity;
    case TitleRole:
        return row.isLocal ? row.displayName + QStringLiteral(" (вы)") : row.displayName;
    case InitialsRole:
        return participantTileInitials(row.displayName);
    case FirstInitialRole:
        return firstInitial(row.displayName);
    case SpeakingRole:
        return row.speaking;
    case SpeakingLitRole:
        return lit;
    case MutedRole:
        return row.muted;
    case InMediaRoomRole:
        return row.connected;
    case IsLocalRole:
        return row.isLocal;
    case AccessibleNameRole:
        return row.speaking ? row.displayName + QStringLiteral(" говорит") : row.displayName;
    case MicrophoneLabelRole:
        return row.muted ? QStringLiteral("Микрофон выключен") : QStringLiteral("Микрофон включён");
    case ListStateRole:
        // A person outside the media room has no microphone state to show, so the list gets an
        // empty string even if muted is set.
        if (!row.connected)
            return QString();
        // Muted wins over speaking: a row with both set shows "muted", in line with
        // SpeakingLitRole.
        return row.muted      ? QStringLiteral("muted")
               : row.speaking ? QStringLiteral("speaking")
                              : QStringLiteral("on");
    case ListLabelRole:
        if (!row.connected)
            return QString();
        return row.muted      ? QStringLiteral("Микрофон выключен")
               : row.speaking ? QStringLiteral("Говорит")
                              : QStringLiteral("Микрофон включён");
    default:
        return {};
    }
}

QHash<int, QByteArray> GazeboCallParticipantsModel::roleNames() const
{
    return {{IdentityRole, "identity"},
            {DisplayNameRole, "displayName"},
            {TitleRole, "title"},
            {InitialsRole, "initials"},
            {FirstInitialRole, "firstInitial"},
            {SpeakingRole, "speaking"},
            {SpeakingLitRole, "speakingLit"},
            {MutedRole, "muted"},
            {InMediaRoomRole, "inMediaRoom"},
            {IsLocalRole, "isLocal"},
            {AccessibleNameRole, "accessibleName"},
            {MicrophoneLabelRole, "microphoneLabel"},
            {ListStateRole, "listState"},
            {ListLabelRole, "listLabel"}};
}

int GazeboCallParticipantsModel::indexOf(const QString &identity, int from) const
{
    for (int i = from; i < m_rows.size(); ++i) {
        if (m_rows.at(i).identity == identity)
            return i;
    }
    return -1;
}

void GazeboCallParticipantsModel::sync(const QList<GazeboCallParticipant> &rows)
{
    const int before = int(m_rows.size());
    QSet<QString> wanted;
    for (const GazeboCallParticipant &row : rows)
        wanted.insert(row.identity);
    // Those who left, from the end so the indices stay valid.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains(m_rows.at(i).identity))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Everyone in the wanted order: moved up, inserted, or changed in place.
    for (int target = 0; target < rows.size(); ++target) {
        const GazeboCallParticipant &row = rows.at(target);
        // The search starts at target because earlier rows are settled. From A B C to C A D: B is
        // removed, C moves from 1 to 0, A stays, D is inserted at 2.
        const int found = indexOf(row.identity, target);
        if (found < 0) {
            beginInsertRows({}, target, target);
            m_rows.insert(target, row);
            endInsertRows();
            continue;
        }
        if (found != target) {
            // found is greater than target here, so the move goes up and the destination row
            // number equals the final index; a move down would need one more.
            beginMoveRows({}, found, found, {}, target);
            m_rows.move(found, target);
            endMoveRows();
        }
        // Runs after a move too, since a person can change place and state in one snapshot.
        if (!(m_rows.at(target) == row)) {
            m_rows[target] = row;
            const QModelIndex changed = index(target);
            // No role list is given, so views reread all roles; one field feeds several of them.
            emit dataChanged(changed, changed);
        }
    }
    // Compares sizes only: one person replaced by another sends no countChanged().
    if (before != m_rows.size())
        emit countChanged();
}

} // namespace quillora

#include "moc_gazebo_call_participants_model.cpp"
