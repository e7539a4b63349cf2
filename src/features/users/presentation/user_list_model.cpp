/*
 * Mirrors the people a directory store currently shows into rows a view can read. Each `changed`
 * signal from the store runs `sync`, which copies a fresh snapshot and either resets the model or
 * walks old and new rows together, emitting removals, inserts and role changes. Row lookups read
 * `m_rows` and so answer as of the last sync, while the state getters ask the store live. The
 * store is held weakly, so once it is gone the getters fall back to empty or false values and the
 * operations do nothing.
 */
#include "features/users/presentation/user_list_model.h"

#include "core/async/spawn.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/presentation/user_row_view.h"

#include <QSet>

namespace quillora {

namespace {

// Absent text becomes an invalid QVariant while present but empty text stays a valid string, so a
// delegate can tell the two apart.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

// `rowsOfStore()` runs inside the initializer list and reads `m_store`, so `m_store` must stay
// declared before `m_rows` in the class.
UserListModel::UserListModel(UserDirectoryStore &store, QObject *parent)
    : QAbstractListModel(parent), m_store(&store), m_rows(rowsOfStore()),
      m_revision(store.revision())
{
    connect(&store, &UserDirectoryStore::changed, this, &UserListModel::sync);
}

std::vector<UserListModel::Row> UserListModel::rowsOfStore() const
{
    std::vector<Row> rows;
    if (!m_store)
        return rows;
    for (WorkspaceUser &user : m_store->users()) {
        // Read before the move on the next line, which may leave `user.id` empty.
        const bool stale = m_store->presenceStaleFor(user.id);
        rows.push_back(Row{std::move(user), stale});
    }
    return rows;
}

void UserListModel::reset(std::vector<Row> rows)
{
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // Sent after `endResetModel`, so a listener that reads the rows already finds the new ones.
    if (count() != before)
        emit countChanged();
}

void UserListModel::sync()
{
    syncRows();
    // Sent even when no row differs, because phase, errors and paging flags can change on their
    // own. It follows `syncRows`, so handlers see state and rows from the same store change.
    emit stateChanged();
}

void UserListModel::syncRows()
{
    std::vector<Row> next = rowsOfStore();
    // A moved revision means the list was replaced, so comparing row by row would be pointless.
    // With the store gone, `next` is empty and the reset clears the rows while the last revision
    // is kept.
    if (!m_store || m_store->revision() != m_revision) {
        m_revision = m_store ? m_store->revision() : m_revision;
        reset(std::move(next));
        return;
    }
    const int before = count();

    // Rows that left, from the bottom up so the indexes above stay valid.
    QSet<QString> nextIds;
    for (const Row &row : next)
        nextIds.insert(row.user.id);
    // Neighbouring rows that left go as one removal. With A B C D shown and A D next, D stays,
    // then `first` walks from 2 down to 1, rows 1 to 2 are removed, and the scan resumes at row 0.
    for (int row = count() - 1; row >= 0;) {
        if (nextIds.contains(m_rows[row].user.id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !nextIds.contains(m_rows[first - 1].user.id))
            --first;
        beginRemoveRows(QModelIndex(), first, row);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }

    // What stays keeps its order in the directory; new persons come in between or after.
    QSet<QString> shownIds;
    // Built after the removals, so it holds exactly the ids present in both lists. The merge below
    // uses it to tell a new person from one that moved.
    for (const Row &row : m_rows)
        shownIds.insert(row.user.id);
    std::size_t shown = 0;
    // `shown` indexes the model's rows and `k` the snapshot. With A C shown and A B C D next, A
    // matches, B is inserted at row 1, C then matches at row 2, and D is inserted at row 3.
    for (std::size_t k = 0; k < next.size();) {
        if (shown < m_rows.size() && m_rows[shown].user.id == next[k].user.id) {
            const QList<int> roles = changedRoles(m_rows[shown], next[k]);
            if (!roles.isEmpty()) {
                // The stored row is replaced only when some role differs, so a field that
                // `changedRoles` does not compare would keep its old value here.
                m_rows[shown] = next[k];
                const QModelIndex at = index(static_cast<int>(shown));
                emit dataChanged(at, at, roles);
            }
            ++shown;
            ++k;
            continue;
        }
        // The id is on screen but not at this position: with A B shown and B A next, B is found
        // while row 0 still holds A. Moving `next` away is fine only because the function returns
        // right after.
        if (shownIds.contains(next[k].user.id)) {
            // The directory reordered what it shows without replacing the list.
            reset(std::move(next));
            return;
        }
        std::size_t end = k;
        // Collects the whole run of new ids, so a page of 50 people is announced as one insertion
        // and not 50.
        while (end < next.size() && !shownIds.contains(next[end].user.id))
            ++end;
        const int first = static_cast<int>(shown);
        // Qt expects an inclusive last row, hence the minus one: three new people at row 1 give 1
        // to 3.
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(end - k) - 1);
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(shown), next.begin() + static_cast<std::ptrdiff_t>(k),
                      next.begin() + static_cast<std::ptrdiff_t>(end));
        endInsertRows();
        shown += end - k;
        k = end;
    }
    if (count() != before)
        emit countChanged();
}

// Title, initials and subtitle are compared as computed results, so a field change that leaves
// them equal does not announce them. The id and the avatar colour are not compared, since both
// versions must belong to the same person and the colour follows the id.
QList<int> UserListModel::changedRoles(const Row &before, const Row &after)
{
    const WorkspaceUser &a = before.user;
    const WorkspaceUser &b = after.user;
    QList<int> roles;
    const UserRowView viewA(a), viewB(b);
    if (a.title() != b.title())
        roles << TitleRole;
    if (viewA.initials() != viewB.initials())
        roles << InitialsRole;
    if (viewA.subtitle() != viewB.subtitle())
        roles << SubtitleRole;
    if (a.isAnonymous() != b.isAnonymous())
        roles << AnonymousRole;
    if (a.displayName != b.displayName)
        roles << DisplayNameRole;
    if (a.firstName != b.firstName)
        roles << FirstNameRole;
    if (a.lastName != b.lastName)
        roles << LastNameRole;
    if (a.email != b.email)
        roles << EmailRole;
    if (a.avatarUrl != b.avatarUrl)
        roles << AvatarUrlRole;
    if (a.role != b.role)
        roles << WorkspaceRoleRole;
    if (a.jobTitle != b.jobTitle)
        roles << JobTitleRole;
    if (a.about != b.about)
        roles << AboutRole;
    if (a.presence != b.presence) {
        roles << PresenceRole;
        // Being connected is derived from presence, so it can only differ inside this branch. A
        // move between two presences that count as connected announces the presence role alone.
        if (isConnected(a.presence) != isConnected(b.presence))
            roles << ConnectedRole;
    }
    if (a.lastSeenAt != b.lastSeenAt)
        roles << LastSeenAtRole;
    if (before.stale != after.stale)
        roles << PresenceStaleRole;
    if (a.directChatId != b.directChatId)
        roles << DirectChatIdRole;
    return roles;
}

int UserListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : count();
}

// The pointer leads into `m_rows` and may dangle after the next sync; don't keep it across store
// changes.
const WorkspaceUser *UserListModel::userAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)].user;
}

QVariant UserListModel::data(const QModelIndex &index, int role) const
{
    // Turns away foreign, nested and out-of-range indexes, which the unchecked subscript below
    // relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[static_cast<std::size_t>(index.row())];
    const WorkspaceUser &user = row.user;
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return user.title();
    case UserIdRole:
        return user.id;
    case InitialsRole:
        return UserRowView(user).initials();
    case AvatarColorRole:
        return UserRowView(user).avatarColor();
    case SubtitleRole:
        return textOrNull(UserRowView(user).subtitle());
    case AnonymousRole:
        return user.isAnonymous();
    case DisplayNameRole:
        return textOrNull(user.displayName);
    case FirstNameRole:
        return user.firstName;
    case LastNameRole:
        return textOrNull(user.lastName);
    case EmailRole:
        return textOrNull(user.email);
    case AvatarUrlRole:
        return textOrNull(user.avatarUrl);
    case WorkspaceRoleRole:
        return textOrNull(user.role);
    case JobTitleRole:
        return textOrNull(user.jobTitle);
    case AboutRole:
        return textOrNull(user.about);
    case PresenceRole:
        return toName(user.presence);
    case ConnectedRole:
        return isConnected(user.presence);
    case LastSeenAtRole:
        return user.lastSeenAt ? QVariant(user.lastSeenAt->toDateTime()) : QVariant();
    case PresenceStaleRole:
        return row.stale;
    case DirectChatIdRole:
        return textOrNull(user.directChatId);
    default:
        return {};
    }
}

QHash<int, QByteArray> UserListModel::roleNames() const
{
    // Delegates bind to these strings, so renaming one breaks QML without a C++ compile error. A
    // new role needs an entry here, a case in `data` and a comparison in `changedRoles`.
    return {
        {UserIdRole, "userId"},
        {TitleRole, "title"},
        {InitialsRole, "initials"},
        {AvatarColorRole, "avatarColor"},
        {SubtitleRole, "subtitle"},
        {AnonymousRole, "anonymous"},
        {DisplayNameRole, "displayName"},
        {FirstNameRole, "firstName"},
        {LastNameRole, "lastName"},
        {EmailRole, "email"},
        {AvatarUrlRole, "avatarUrl"},
        {WorkspaceRoleRole, "workspaceRole"},
        {JobTitleRole, "jobTitle"},
        {AboutRole, "about"},
        {PresenceRole, "presence"},
        {ConnectedRole, "connected"},
        {LastSeenAtRole, "lastSeenAt"},
        {PresenceStaleRole, "presenceStale"},
        {DirectChatIdRole, "directChatId"},
    };
}

QString UserListModel::userIdAt(int row) const
{
    const WorkspaceUser *user = userAt(row);
    return user ? user->id : QString();
}

int UserListModel::rowOf(const QString &userId) const
{
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].user.id == userId)
            return static_cast<int>(row);
    }
    return -1;
}

// --- the directory's state and operations

QString UserListModel::phase() const
{
    return m_store ? toName(m_store->phase()) : QString();
}

QString UserListModel::error() const
{
    // No error, an error with empty text and a missing store all read as an empty string here.
    return m_store ? m_store->error().value_or(QString()) : QString();
}

QString UserListModel::moreError() const
{
    return m_store ? m_store->moreError().value_or(QString()) : QString();
}

QString UserListModel::query() const
{
    return m_store ? m_store->query() : QString();
}

bool UserListModel::searching() const
{
    return m_store && m_store->searching();
}

QString UserListModel::searchError() const
{
    return m_store ? m_store->searchError().value_or(QString()) : QString();
}

bool UserListModel::searchActive() const
{
    return m_store && m_store->isSearchActive();
}

bool UserListModel::loadingMore() const
{
    return m_store && m_store->loadingMore();
}

bool UserListModel::hasMore() const
{
    return m_store && m_store->hasMore();
}

bool UserListModel::empty() const
{
    // False once the store is gone, so a lost store is not reported as an empty directory.
    return m_store && m_store->isEmpty();
}

void UserListModel::load()
{
    // Nothing is returned to the caller; new rows and state reach the view through the store's
    // `changed` signal.
    if (m_store)
        spawn(m_store->load(), "user list load");
}

void UserListModel::loadMore()
{
    if (m_store)
        spawn(m_store->loadMore(), "user list next page");
}

void UserListModel::setQuery(const QString &text)
{
    if (m_store)
        m_store->setQuery(text);
}

void UserListModel::retrySearch()
{
    if (m_store)
        spawn(m_store->retrySearch(), "user list search retry");
}

} // namespace quillora

#include "moc_user_list_model.cpp"
