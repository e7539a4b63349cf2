/*
 * Mirrors the store's gazebos into rows that a Qt view can follow step by step. The constructor
 * copies the current list, and from then on each change signal of the store runs sync(). That
 * method removes vanished rows, inserts or moves rows until the order matches, and only then
 * refreshes values, because the last step pairs row and wanted gazebo by position. data() answers
 * from the copied rows and not from the store, so a view sees a consistent list between two syncs.
 */
#include "features/gazebos/presentation/gazebo_list_model.h"

#include "features/gazebos/data/gazebo_store.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <algorithm>

namespace quillora {

namespace {

QVariantList participantsOf(const QList<GazeboActivityHint> &hints)
{
    // Each participant becomes a map so that QML can read the fields by name. A missing display
    // name turns into an empty string.
    QVariantList list;
    list.reserve(hints.size());
    for (const GazeboActivityHint &hint : hints) {
        list.append(QVariantMap{
            {QStringLiteral("userId"), hint.userId},
            {QStringLiteral("displayName"), hint.displayName.value_or(QString())},
            {QStringLiteral("joinedAt"), hint.joinedAt.toDateTime()},
            {QStringLiteral("microphoneMuted"),
             hint.mutedSources.contains(QStringLiteral("microphone"))},
        });
    }
    return list;
}

} // namespace

GazeboListModel::GazeboListModel(GazeboStore &store, QObject *parent)
    : QAbstractListModel(parent), m_store(&store)
{
    for (const Gazebo &gazebo : store.gazebos())
        m_rows.append(rowFor(gazebo));
    // The rows were filled without insert signals, since no view can be attached during
    // construction. Later changes must go through sync(), which announces them.
    connect(&store, &GazeboStore::changed, this, &GazeboListModel::sync);
}

GazeboListModel::Row GazeboListModel::rowFor(const Gazebo &gazebo) const
{
    // m_store is a QPointer and becomes null when the store is destroyed; the row then simply has
    // no participants.
    return Row{gazebo, m_store ? m_store->activityFor(gazebo.id) : QList<GazeboActivityHint>()};
}

int GazeboListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GazeboListModel::indexOf(const QString &gazeboId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].gazebo.id == gazeboId)
            return row;
    }
    return -1;
}

QVariant GazeboListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, those of another model and rows out of range, which makes the at()
    // below valid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const Gazebo &gazebo = row.gazebo;
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return gazebo.title;
    case IdRole:
        return gazebo.id;
    case DescriptionRole:
        return gazebo.description.value_or(QString());
    case PositionRole:
        return gazebo.position;
    case MaxParticipantsRole:
        return gazebo.maxParticipants;
    case VideoEnabledRole:
        return gazebo.videoEnabled;
    case ScreenSharingEnabledRole:
        return gazebo.screenSharingEnabled;
    case RecordingEnabledRole:
        return gazebo.recordingEnabled;
    case IsRecordingRole:
        return gazebo.activeRecordingSession.has_value();
    case AccessTypeRole:
        return toName(gazebo.accessType);
    case StatusRole:
        return toName(gazebo.status);
    case IsActiveRole:
        return gazebo.status == GazeboStatus::active;
    case ChatIdRole:
        return gazebo.chatId.value_or(QString());
    case ParticipantCountRole:
        return int(row.participants.size());
    case ParticipantsRole:
        return participantsOf(row.participants);
    default:
        return {};
    }
}

QHash<int, QByteArray> GazeboListModel::roleNames() const
{
    // These names are what QML delegates bind to. They replace Qt's default names, so the display
    // role has none here and QML reads "title" instead.
    return {
        {IdRole, "gazeboId"},
        {TitleRole, "title"},
        {DescriptionRole, "description"},
        {PositionRole, "position"},
        {MaxParticipantsRole, "maxParticipants"},
        {VideoEnabledRole, "videoEnabled"},
        {ScreenSharingEnabledRole, "screenSharingEnabled"},
        {RecordingEnabledRole, "recordingEnabled"},
        {IsRecordingRole, "isRecording"},
        {AccessTypeRole, "accessType"},
        {StatusRole, "status"},
        {IsActiveRole, "isActive"},
        {ChatIdRole, "chatId"},
        {ParticipantCountRole, "participantCount"},
        {ParticipantsRole, "participants"},
    };
}

namespace {

// The positions of one longest increasing run (not necessarily contiguous) of `values`.
QSet<int> longestIncreasing(const QList<int> &values)
{
    // Example: for the values 2, 0, 1, 3 the tails end as the positions 1, 2, 3, and walking back
    // from 3 gives the run {1, 2, 3}; position 0 is left out.
    QList<int> tails;            // index into values of the smallest tail of each length
    QList<int> previous(values.size(), -1);
    for (int i = 0; i < values.size(); ++i) {
        // tails is ordered by the values it points to, which is what allows the binary search.
        // Finding the first tail not below the value keeps the run strictly increasing.
        auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                   [&](int index, int value) { return values[index] < value; });
        const int length = int(at - tails.begin());
        if (length > 0)
            previous[i] = tails[length - 1];
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QSet<int> run;
    // Follows the links from the end of the longest run back to its start, where previous is -1.
    // Empty input starts at -1 and gives an empty set.
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        run.insert(i);
    return run;
}

} // namespace

void GazeboListModel::sync()
{
    if (!m_store)
        return;
    const QList<Gazebo> wanted = m_store->gazebos();
    const int countBefore = int(m_rows.size());
    QHash<QString, int> wantedIndex;
    for (int i = 0; i < wanted.size(); ++i)
        wantedIndex.insert(wanted[i].id, i);

    // Rows whose gazebo left the list go first, from the bottom.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        // Going from the bottom up keeps the row numbers still to be visited valid after a
        // removal.
        if (!wantedIndex.contains(m_rows[row].gazebo.id)) {
            beginRemoveRows({}, row, row);
            m_rows.removeAt(row);
            endRemoveRows();
        }
    }

    // The longest run of rows already in the wanted order stays; every other row moves, and
    // every new gazebo is inserted, right before the gazebo that follows it, from the last
    // one back, so each lands next to a row that is already in place.
    QList<int> order;
    // Each surviving row is replaced by its place in the wanted list; the removals above guarantee
    // that every id is found. Rows C, A, B, D with A, B, C, D wanted give 2, 0, 1, 3.
    for (const Row &row : std::as_const(m_rows))
        order.append(wantedIndex.value(row.gazebo.id));
    const QSet<int> stableRows = longestIncreasing(order);
    // Kept as ids, because row numbers shift with the inserts and moves below.
    QSet<QString> stable;
    for (const int row : stableRows)
        stable.insert(m_rows[row].gazebo.id);
    // Searches afresh on each call, since every insert or move can change the answer.
    const auto rowOf = [this](const QString &id) {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row].gazebo.id == id)
                return row;
        }
        return -1;
    };
    for (int target = int(wanted.size()) - 1; target >= 0; --target) {
        const QString &id = wanted[target].id;
        if (stable.contains(id))
            continue;
        // The follower was handled in the previous turn and is already in place. The last wanted
        // gazebo has none and goes to the end.
        const int before =
            target + 1 < wanted.size() ? rowOf(wanted[target + 1].id) : int(m_rows.size());
        const int current = rowOf(id);
        if (current < 0) {
            beginInsertRows({}, before, before);
            m_rows.insert(before, rowFor(wanted[target]));
            endInsertRows();
        } else if (current + 1 != before && current != before) {
            // Qt does not accept a move onto the row itself or directly behind it, hence the
            // condition above. Its destination counts rows before the move, while QList::move()
            // wants the final position: moving C from row 0 before D at row 3 passes 3 here and 2
            // to the list.
            beginMoveRows({}, current, current, {}, before);
            m_rows.move(current, current < before ? before - 1 : before);
            endMoveRows();
        }
    }

    // Then each row takes its new values; only the roles that changed are announced.
    for (int row = 0; row < wanted.size(); ++row) {
        const Row next = rowFor(wanted[row]);
        Row &current = m_rows[row];
        QList<int> roles;
        // The gazebo is compared as a whole, so one changed field announces all the roles read
        // from it.
        if (!(current.gazebo == next.gazebo)) {
            roles << Qt::DisplayRole << TitleRole << DescriptionRole << PositionRole
                  << MaxParticipantsRole << VideoEnabledRole << ScreenSharingEnabledRole
                  << RecordingEnabledRole << IsRecordingRole << AccessTypeRole << StatusRole
                  << IsActiveRole << ChatIdRole;
        }
        // The count and the list come from the same hints and are announced together.
        if (current.participants != next.participants)
            roles << ParticipantCountRole << ParticipantsRole;
        if (!roles.isEmpty()) {
            current = next;
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, roles);
        }
    }
    // One removal and one insertion in the same sync leave the count as it was, and no signal is
    // sent.
    if (m_rows.size() != countBefore)
        emit countChanged();
}

} // namespace quillora

#include "moc_gazebo_list_model.cpp"
