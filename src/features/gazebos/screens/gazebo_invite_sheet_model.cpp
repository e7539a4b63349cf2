/*
 * Holds a sorted snapshot of the directory's people as list rows and pages the directory until the
 * list has enough of them. While the sheet is shown, each change of the directory or of the
 * exclusions rebuilds the rows and schedules `fill` for a later turn; scroll reports start `fill`
 * directly. `fill` and `runRetry` share `m_filling`, so one of them at a time loads pages. The
 * cursors in `m_requested` and the `m_stalled` flag belong to one directory revision and are
 * dropped when `fill` sees another. Following starts with `open` and ends with `close`.
 */
#include "features/gazebos/screens/gazebo_invite_sheet_model.h"

#include "core/async/spawn.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/presentation/user_row_view.h"

#include <QTimer>

#include <algorithm>
#include <exception>

namespace quillora {

namespace {

// The smaller rank sorts first.
int rank(const WorkspaceUser &user)
{
    return isConnected(user.presence) ? 0 : 1;
}

} // namespace

std::vector<WorkspaceUser> invitationOrder(const std::vector<WorkspaceUser> &users,
                                           const QSet<QString> &excludedUserIds)
{
    // The keys are worked out once per person, not in every comparison: the order runs on
    // every change of the directory while the sheet is open.
    struct Keyed {
        int rank;
        QString title;
        // Points into `users`, which stays unchanged during the call, so sorting moves small
        // entries rather than whole users.
        const WorkspaceUser *user;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(users.size());
    for (const WorkspaceUser &user : users) {
        if (!excludedUserIds.contains(user.id))
            keyed.push_back(Keyed{rank(user), user.title().toLower(), &user});
    }
    // Ids are unique, so the order is total and a plain sort gives the stable one.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        const int byTitle = a.title.compare(b.title);
        if (byTitle != 0)
            return byTitle < 0;
        // Titles that differ only in case tie here: "Anna" and "anna" both become "anna", and the
        // ids decide.
        return a.user->id < b.user->id;
    });
    std::vector<WorkspaceUser> kept;
    kept.reserve(keyed.size());
    for (const Keyed &entry : keyed)
        kept.push_back(*entry.user);
    return kept;
}

GazeboInviteSheetModel::GazeboInviteSheetModel(UserDirectoryStore &directory,
                                               QSet<QString> excludedUserIds, Clock &clock,
                                               QObject *parent)
    : QAbstractListModel(parent), m_directory(&directory), m_excluded(std::move(excludedUserIds)),
      m_clock(clock)
{
    // Gives the model its rows before `open`, though it does not follow the directory yet.
    rebuild();
}

GazeboInviteSheetModel::~GazeboInviteSheetModel()
{
    disconnect(m_subscription);
}

int GazeboInviteSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant GazeboInviteSheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    const UserRowView view(row.user);
    switch (role) {
    case UserIdRole:
        return row.user.id;
    case Qt::DisplayRole:
    case TitleRole:
        return row.user.title();
    case InitialsRole:
        return view.initials();
    case AvatarColorRole:
        return view.avatarColor();
    case AvatarUrlRole:
        return row.user.avatarUrl.value_or(QString());
    case PresenceRole:
        return toName(row.user.presence);
    case SubtitleRole:
        // Measured from the last rebuild and not from the present moment, so all rows agree on the
        // time until the next rebuild.
        return view.presenceSubtitle(m_drawnAt, row.stale);
    case StaleRole:
        return row.stale;
    case DotOpacityRole:
        return row.stale ? 0.4 : 1.0;
    default:
        return {};
    }
}

QHash<int, QByteArray> GazeboInviteSheetModel::roleNames() const
{
    return {
        {UserIdRole, "userId"},         {TitleRole, "title"},
        {InitialsRole, "initials"},     {AvatarColorRole, "avatarColor"},
        {AvatarUrlRole, "avatarUrl"},   {PresenceRole, "presence"},
        {SubtitleRole, "subtitle"},     {StaleRole, "stale"},
        {DotOpacityRole, "dotOpacity"},
    };
}

bool GazeboInviteSheetModel::presenceStale() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row &row) { return row.stale; });
}

bool GazeboInviteSheetModel::pageError() const
{
    return m_directory && m_directory->moreError().has_value();
}

bool GazeboInviteSheetModel::retryEnabled() const
{
    return m_directory && !m_directory->loadingMore();
}

QString GazeboInviteSheetModel::emptyText() const
{
    if (!m_directory)
        return QStringLiteral("Некого пригласить");
    // An empty list is not final while another page may still bring a candidate. If the whole
    // first page is already in the call and `hasMore` is true, the text stays at loading; a page
    // error or a stall ends that wait.
    const bool moreMayCome =
        !m_directory->moreError() && !m_stalled &&
        (m_directory->hasMore() || m_directory->loadingMore() || m_filling);
    if (m_directory->phase() == UserDirectoryPhase::loading || m_directory->searching() ||
        moreMayCome)
        return QStringLiteral("Загрузка…");
    return QStringLiteral("Некого пригласить");
}

QString GazeboInviteSheetModel::query() const
{
    return m_directory ? m_directory->query() : QString();
}

void GazeboInviteSheetModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    m_drawnAt = m_clock.now();
    if (m_directory) {
        // The loop owns the vector returned by `invitationOrder`, so its users can be moved into
        // the rows. Staleness has to be asked first, while `user.id` is still intact.
        for (WorkspaceUser &user : invitationOrder(m_directory->users(), m_excluded)) {
            const bool stale = m_directory->presenceStaleFor(user.id);
            m_rows.push_back(Row{std::move(user), stale});
        }
    }
    endResetModel();
    emit changed();
}

void GazeboInviteSheetModel::setExcludedUserIds(QSet<QString> ids)
{
    // The call's change signal may come without a change of people; an equal set must not reset
    // the list. While the sheet is not shown the new set is just kept, and `open` draws with it.
    if (ids == m_excluded)
        return;
    m_excluded = std::move(ids);
    if (m_shown)
        onDirectory();
}

QStringList GazeboInviteSheetModel::excludedUserIdList() const
{
    QStringList ids(m_excluded.begin(), m_excluded.end());
    // A QSet has no fixed order; sorting gives equal sets equal lists.
    ids.sort();
    return ids;
}

void GazeboInviteSheetModel::setExcludedUserIdList(const QStringList &ids)
{
    setExcludedUserIds(QSet<QString>(ids.begin(), ids.end()));
}

void GazeboInviteSheetModel::open()
{
    if (m_shown || !m_directory)
        return;
    m_shown = true;
    m_subscription = connect(m_directory, &UserDirectoryStore::changed, this,
                             &GazeboInviteSheetModel::onDirectory);
    rebuild();
    // The model is the timer's context object, so the queued step is dropped if the model is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { spawn(fill(), "invite sheet paging"); });
}

void GazeboInviteSheetModel::close()
{
    // A `fill` waiting for a page sees this flag when it resumes and stops. Closing twice is
    // harmless, which `pickGazeboInvitee` relies on.
    m_shown = false;
    disconnect(m_subscription);
}

void GazeboInviteSheetModel::onDirectory()
{
    if (!m_shown)
        return;
    rebuild();
    // Deferred so that no load starts from inside the directory's own signal. If `fill` is already
    // running, this call returns at once and the running loop checks the new state itself.
    QTimer::singleShot(0, this, [this] { spawn(fill(), "invite sheet paging"); });
}

void GazeboInviteSheetModel::setRemaining(double points)
{
    m_remaining = points;
    if (m_shown)
        spawn(fill(), "invite sheet paging");
}

void GazeboInviteSheetModel::setQuery(const QString &text)
{
    if (m_directory)
        m_directory->setQuery(text);
}

bool GazeboInviteSheetModel::wantsMore() const
{
    if (!m_directory || !m_directory->hasMore() || m_directory->loadingMore() ||
        m_directory->moreError() || m_stalled)
        return false;
    // Without rows, or before the first layout report, there is no useful distance to judge by, so
    // the next page is wanted. Otherwise 150 points left ask for a page and exactly 200 do not.
    if (m_rows.empty() || !m_remaining)
        return true;
    return *m_remaining < kLoadAhead;
}

QCoro::Task<> GazeboInviteSheetModel::fill()
{
    if (m_filling)
        co_return;
    m_filling = true;
    QPointer self(this);
    std::exception_ptr failure;
    try {
        while (m_shown && m_directory) {
            // Cursors of an earlier listing say nothing about this one. The seen revision starts
            // at -1.
            if (m_directory->revision() != m_seenRevision) {
                m_requested.clear();
                m_stalled = false;
                m_seenRevision = m_directory->revision();
            }
            if (!wantsMore())
                break;
            const std::optional<QString> cursor = m_directory->nextCursor();
            if (!cursor)
                break;
            // A cursor already loaded would page in circles: after A and B, a second A sets
            // `m_stalled`, and `wantsMore` stays false until the revision changes.
            if (m_requested.contains(*cursor)) {
                m_stalled = true;
                break;
            }
            QPointer<UserDirectoryStore> directory = m_directory;
            co_await directory->loadMore();
            // The model may have been destroyed during the load; from here no member may be
            // touched before this check.
            if (!self)
                co_return;
            if (!m_shown || !m_directory || m_directory->moreError())
                break;
            // Recorded only after a load without error, so a failed page can be asked for again
            // with the same cursor.
            m_requested.insert(*cursor);
        }
    } catch (...) {
        // Kept until `m_filling` is reset below; leaving with the flag set would block all later
        // paging and retries.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_filling = false;
    emit changed();
    if (failure)
        std::rethrow_exception(failure);
}

void GazeboInviteSheetModel::retry()
{
    spawn(runRetry(), "invite sheet retry");
}

QCoro::Task<> GazeboInviteSheetModel::runRetry()
{
    // `wantsMore` refuses while a page error stands, so `fill` cannot recover by itself. This
    // loads one page directly and then hands back to `fill`.
    if (m_filling || !m_directory || m_directory->loadingMore() || !m_directory->hasMore())
        co_return;
    m_filling = true;
    emit changed();
    // Read before the load, since afterwards `nextCursor` may name the following page.
    const std::optional<QString> cursor = m_directory->nextCursor();
    QPointer self(this);
    QPointer<UserDirectoryStore> directory = m_directory;
    co_await directory->loadMore();
    if (!self)
        co_return;
    if (m_shown && m_directory && !m_directory->moreError() && cursor)
        m_requested.insert(*cursor);
    m_filling = false;
    emit changed();
    if (m_shown)
        QTimer::singleShot(0, this, [this] { spawn(fill(), "invite sheet paging"); });
}

void GazeboInviteSheetModel::pick(const QString &userId)
{
    // An empty id would read as a dismissal to the caller of the sheet.
    if (!userId.isEmpty())
        emit picked(userId);
}

} // namespace quillora

#include "moc_gazebo_invite_sheet_model.cpp"
