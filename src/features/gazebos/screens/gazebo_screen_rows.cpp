/*
 * Narrows the gazebo list to the rows the screen shows and adds roles for selection and for the
 * state marker. The added roles are worked out on each read from the source row; only the selected
 * id is stored here. Since views redraw on signals alone, source changes are announced again for
 * the derived roles, and a new selection is announced by the setter.
 */
#include "features/gazebos/screens/gazebo_screen_rows.h"

#include "features/gazebos/presentation/gazebo_list_model.h"

namespace quillora {

GazeboScreenRows::GazeboScreenRows(GazeboListModel &source, QObject *parent)
    : QSortFilterProxyModel(parent), m_source(source)
{
    // Rows are filtered again when their source data changes, so a gazebo that stops meeting
    // `isListed` leaves the list without a reset.
    setDynamicSortFilter(true);
    setSourceModel(&source);
    // These are the proxy's own signals, so `rowCount` already has its new value when
    // `countChanged` goes out.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &GazeboScreenRows::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &GazeboScreenRows::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &GazeboScreenRows::countChanged);
    // The derived roles follow the source's roles they are made of.
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight,
                   const QList<int> &roles) {
                // The signal emitted below comes back into this handler; it carries `MarkerRole`,
                // so it stops here instead of recursing without end. An empty list means every
                // role changed and already covers the derived ones.
                if (roles.isEmpty() || roles.contains(MarkerRole) || roles.contains(SelectedRole))
                    return;
                emit dataChanged(topLeft, bottomRight,
                                 {SwitchedOffRole, MarkerRole, ShowsPeopleRole});
            });
}

bool GazeboScreenRows::isListed(const Gazebo &gazebo)
{
    return gazebo.kind == GazeboKind::persistent && !gazebo.chatId &&
           gazebo.accessType == GazeboAccessType::publicAccess && !gazebo.videoEnabled;
}

bool GazeboScreenRows::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return sourceRow >= 0 && sourceRow < m_source.rowCount() &&
           isListed(m_source.gazeboAt(sourceRow));
}

int GazeboScreenRows::rowCount(const QModelIndex &parent) const
{
    return QSortFilterProxyModel::rowCount(parent);
}

QVariant GazeboScreenRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Everything below `SelectedRole` belongs to the source, so roles added here must be numbered
    // from it upwards.
    if (role < SelectedRole)
        return QSortFilterProxyModel::data(index, role);
    // Proxy and source rows differ once something is filtered out: unsorted, with source row 1
    // hidden, proxy row 1 is source row 2.
    const int sourceRow = mapToSource(index).row();
    if (sourceRow < 0 || sourceRow >= m_source.rowCount())
        return {};
    const Gazebo &gazebo = m_source.gazeboAt(sourceRow);
    const bool off = gazebo.status != GazeboStatus::active;
    const bool people =
        m_source.data(m_source.index(sourceRow), GazeboListModel::ParticipantCountRole).toInt() > 0;
    switch (role) {
    case SelectedRole:
        return m_selected && *m_selected == gazebo.id;
    case SwitchedOffRole:
        return off;
    // Being switched off outweighs presence: a disabled gazebo with 3 participants is "off" and
    // shows no people, an active one with 3 is "active", and an active one with none is
    // "sleeping".
    case MarkerRole:
        return off ? QStringLiteral("off")
                   : (people ? QStringLiteral("active") : QStringLiteral("sleeping"));
    case ShowsPeopleRole:
        return !off && people;
    default:
        return {};
    }
}

QHash<int, QByteArray> GazeboScreenRows::roleNames() const
{
    QHash<int, QByteArray> names = m_source.roleNames();
    names.insert(SelectedRole, "selected");
    names.insert(SwitchedOffRole, "switchedOff");
    names.insert(MarkerRole, "marker");
    names.insert(ShowsPeopleRole, "showsPeople");
    return names;
}

void GazeboScreenRows::setSelectedGazeboId(std::optional<QString> id)
{
    if (id == m_selected)
        return;
    m_selected = std::move(id);
    // The range covers all rows because both the old and the new selection must redraw. An empty
    // list has no last row to name.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {SelectedRole});
}

std::optional<Gazebo> GazeboScreenRows::listed(const QString &gazeboId) const
{
    // Searches the source and applies the same filter, so a gazebo that exists but is not shown
    // gives none, like an unknown id.
    const int row = m_source.indexOf(gazeboId);
    if (row < 0 || !isListed(m_source.gazeboAt(row)))
        return std::nullopt;
    return m_source.gazeboAt(row);
}

QStringList GazeboScreenRows::listedIds() const
{
    QStringList ids;
    for (int row = 0; row < rowCount(); ++row)
        ids << idAt(row);
    return ids;
}

QString GazeboScreenRows::idAt(int row) const
{
    // A row out of range yields an invalid index, for which `data` returns nothing and the id is
    // empty.
    return data(index(row, 0), GazeboListModel::IdRole).toString();
}

} // namespace quillora

#include "moc_gazebo_screen_rows.cpp"
