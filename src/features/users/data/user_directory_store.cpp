/*
 * Runs the requests behind the people lists and folds their answers into shared state. List reads
 * go through readPage(), which turns failures of the users client into a PageOutcome; the caller
 * then checks that the store still lives and is not disposed before it touches a member, and that
 * the generation still matches before it keeps a person. Persons are put into their map before
 * adopt() runs, because adopt() writes waiting presence into records already held. Single persons
 * go through fetchShared(), which joins callers asking for the same id. Any co_await may let
 * clear(), setQuery() or the destructor run meanwhile.
 */
#include "features/users/data/user_directory_store.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/realtime/data/realtime_connection.h"

#include <QPointer>

namespace quillora {

namespace {

// Shown as the load or search error; next pages, single fetches and presence refreshes that meet
// an invalid session just call revalidate().
const QString kSessionExpired = QStringLiteral("Сессия истекла");

} // namespace

// m_wasReady starts from the current status, so a store built on a ready connection does not take
// the next `ready` report for a reconnect.
UserDirectoryStore::UserDirectoryStore(UsersApi &api, Revalidate onSessionInvalid,
                                       RealtimeConnection &realtime, TokenProvider sessionToken,
                                       Clock &clock, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_onSessionInvalid(std::move(onSessionInvalid)),
      m_realtime(&realtime),
      m_sessionToken(std::move(sessionToken)),
      m_clock(clock),
      m_wasReady(realtime.status() == RealtimeStatus::Ready)
{
    m_subscriptions += connect(&realtime, &RealtimeConnection::events, this,
                               &UserDirectoryStore::onEvent, Qt::DirectConnection);
    m_subscriptions += connect(&realtime, &RealtimeConnection::changed, this,
                               &UserDirectoryStore::onRealtimeStatus, Qt::DirectConnection);
}

UserDirectoryStore::~UserDirectoryStore()
{
    dispose();
}

// --- what screens show

const UserDirectoryStore::Listing &UserDirectoryStore::visibleListing() const
{
    // The query decides, not whether results have arrived: setQuery() empties m_results, so nobody
    // is listed between a new query and its answer.
    return m_query.isEmpty() ? m_roster : m_results;
}

const UserDirectoryStore::UserMap &UserDirectoryStore::visible() const
{
    return visibleListing().users;
}

std::vector<WorkspaceUser> UserDirectoryStore::users() const
{
    return visible().values();
}

std::optional<QString> UserDirectoryStore::nextCursor() const
{
    return visibleListing().cursor;
}

bool UserDirectoryStore::isEmpty() const
{
    // Looks at the roster even during a search, and stays false while loading or after a failure,
    // when an empty roster says nothing about the workspace.
    return m_roster.users.isEmpty() && m_phase == UserDirectoryPhase::ready;
}

// --- lookups

std::optional<WorkspaceUser> UserDirectoryStore::user(const QString &id) const
{
    if (const WorkspaceUser *known = findKnown(id))
        return *known;
    return std::nullopt;
}

std::optional<WorkspaceUser> UserDirectoryStore::colleagueForDirectChat(const QString &chatId) const
{
    // A linear scan. The map order matters for a person held in several maps: the roster's record
    // wins.
    for (const UserMap *map : {&m_roster.users, &m_results.users, &m_fetched}) {
        for (const auto &entry : *map) {
            if (entry.second.directChatId == chatId)
                return entry.second;
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<WorkspaceUser>> UserDirectoryStore::resolve(QString id)
{
    if (auto known = user(id))
        co_return known;
    co_return co_await fetchShared(std::move(id));
}

QCoro::Task<std::optional<WorkspaceUser>> UserDirectoryStore::reread(QString id)
{
    // Skips the lookup but still joins a running fetch of the id, so the answer may come from a
    // request sent before this call.
    co_return co_await fetchShared(std::move(id));
}

QCoro::Task<UserDirectoryStore::FetchResult> UserDirectoryStore::fetchShared(QString id)
{
    if (const auto running = m_inFlight.constFind(id); running != m_inFlight.constEnd()) {
        // Copied out of the hash before waiting: finish() or clear() may erase the entry while
        // this coroutine is suspended.
        const SharedTask<FetchResult> task = running->task;
        co_return co_await task;
    }
    const quint64 ticket = ++m_fetchTickets;
    const SharedTask<FetchResult> task(fetchOne(id, ticket));
    // A fetch without a token ends inside the fetchOne() call, so its finish() can no longer
    // remove an entry. Storing the completed task would make later calls for this id join that old
    // answer.
    if (!task.isCompleted())
        m_inFlight.insert(id, InFlight{ticket, task});
    co_return co_await task;
}

QCoro::Task<UserDirectoryStore::FetchResult> UserDirectoryStore::fetchOne(QString id,
                                                                          quint64 ticket)
{
    // A store built without a token provider behaves as signed out; calling an empty std::function
    // would throw.
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token)
        co_return std::nullopt;
    const quint64 generation = m_rosterGeneration;
    QPointer self(this);
    // The entry goes when this fetch ends, unless a clear() and a newer fetch replaced it.
    const auto finish = [&] {
        // Runs after a wait, so the store may be gone. Example: fetch 1 is running, clear()
        // empties the hash, fetch 2 of the same id is stored; when 1 ends, ticket 2 differs from 1
        // and the entry stays.
        if (!self)
            return;
        if (const auto entry = m_inFlight.find(id); entry != m_inFlight.end() && entry->ticket == ticket)
            m_inFlight.erase(entry);
    };
    FetchResult person;
    bool sessionInvalid = false;
    try {
        person = co_await m_api.byId(*token, id);
    } catch (const UsersSessionInvalidException &) {
        // Acted on after finish() and the life check, because revalidate() uses members of the
        // store.
        sessionInvalid = true;
    } catch (...) {
        // Removed before the error goes on, so the next call for this id starts a new request
        // instead of joining the failed one.
        finish();
        throw;
    }
    finish();
    if (!self || m_disposed)
        co_return person;
    if (sessionInvalid) {
        revalidate();
        co_return std::nullopt;
    }
    // After a clear() the caller still gets the person, but the store does not keep a record from
    // the earlier session.
    if (person && generation == m_rosterGeneration) {
        m_fetched.insert(person->id, *person);
        adopt({*person});
        notify();
    }
    co_return person;
}

QCoro::Task<std::optional<WorkspaceUser>>
UserDirectoryStore::findColleagueForDirectChat(QString chatId, QString title)
{
    if (auto known = colleagueForDirectChat(chatId))
        co_return known;
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    // The title merely narrows the server's search; the match below is on the direct chat id, so a
    // namesake is passed over.
    const QString query = trimUnicode(title);
    if (!token || query.isEmpty())
        co_return std::nullopt;
    const quint64 generation = m_rosterGeneration;
    QPointer self(this);
    CursorWalk walk(kColleagueSearchMaxPages);
    std::optional<QString> cursor;
    while (true) {
        const PageOutcome outcome = co_await readPage(*token, query, cursor);
        if (!self || m_disposed)
            co_return std::nullopt;
        if (outcome.sessionInvalid) {
            revalidate();
            co_return std::nullopt;
        }
        if (!outcome.page)
            co_return std::nullopt;
        for (const WorkspaceUser &person : outcome.page->items) {
            if (person.directChatId != chatId)
                continue;
            std::optional<WorkspaceUser> found = person;
            // A person of a workspace left meanwhile is not kept.
            if (generation == m_rosterGeneration)
                m_fetched.insert(person.id, person);
            co_return found;
        }
        // Ends the search when the walk does not accept the next cursor; the walk is limited to
        // kColleagueSearchMaxPages.
        if (!walk.follow(outcome.page->nextCursor))
            co_return std::nullopt;
        cursor = outcome.page->nextCursor;
    }
}

// --- reading pages

QCoro::Task<UserDirectoryStore::PageOutcome>
UserDirectoryStore::readPage(QString token, std::optional<QString> query,
                             std::optional<QString> cursor)
{
    // At most one of page, failure and sessionInvalid gets set. Exceptions of other types are not
    // caught here and reach the awaiting caller.
    PageOutcome outcome;
    try {
        outcome.page = co_await m_api.list(std::move(token), std::move(query), std::move(cursor));
    } catch (const UsersSessionInvalidException &) {
        outcome.sessionInvalid = true;
    } catch (const UsersApiException &error) {
        outcome.failure = error.message();
    }
    co_return outcome;
}

void UserDirectoryStore::startListing(Listing &listing, const WorkspaceUserPage &page)
{
    listing.users.clear();
    for (const WorkspaceUser &person : page.items)
        listing.users.insert(person.id, person);
    listing.walk = CursorWalk(kMaxPages);
    // A refused cursor is stored as none, which makes hasMore() false and loadMoreOf() return at
    // once. The walk is renewed first, so pages of the previous list do not count against this
    // one.
    listing.cursor = listing.walk.follow(page.nextCursor) ? page.nextCursor : std::nullopt;
}

void UserDirectoryStore::mergeIntoListing(Listing &listing, const WorkspaceUserPage &page)
{
    // A person already listed keeps its place with the newer record; new ones go last.
    for (const WorkspaceUser &person : page.items)
        listing.users.insert(person.id, person);
    listing.cursor = listing.walk.follow(page.nextCursor) ? page.nextCursor : std::nullopt;
}

QCoro::Task<> UserDirectoryStore::load()
{
    if (m_disposed)
        co_return;
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token)
        co_return;
    // Taken before the wait; a clear() meanwhile moves it and the answer is dropped without
    // touching the phase clear() has set.
    const quint64 generation = m_rosterGeneration;
    m_error.reset();
    m_moreError.reset();
    m_phase = UserDirectoryPhase::loading;
    notify();

    QPointer self(this);
    const PageOutcome outcome = co_await readPage(*token, std::nullopt, std::nullopt);
    if (!self || m_disposed || generation != m_rosterGeneration)
        co_return;
    if (outcome.page) {
        startListing(m_roster, *outcome.page);
        adopt(outcome.page->items);
        // Raised here because the roster was replaced; loadMoreOf() extends a list and leaves it
        // alone.
        ++m_revision;
        m_phase = UserDirectoryPhase::ready;
        // The new first page may have dropped persons who were marked stale; their ids would
        // otherwise stay in m_stale.
        pruneStale();
        notify();
    } else if (outcome.sessionInvalid) {
        // The failed state is complete before the callback runs outside code.
        fail(kSessionExpired);
        revalidate();
    } else {
        fail(outcome.failure.value_or(QString()));
    }
}

// Empties the roster so that old persons are not listed beside the error. Search results stay, and
// the failed phase keeps refreshPresence() from reading until a load succeeds.
void UserDirectoryStore::fail(const QString &text)
{
    m_phase = UserDirectoryPhase::failed;
    m_error = text;
    m_roster.users.clear();
    m_roster.cursor.reset();
    notify();
}

QCoro::Task<> UserDirectoryStore::loadMore()
{
    co_await loadMoreOf(!m_query.isEmpty());
}

QCoro::Task<> UserDirectoryStore::loadMoreOf(bool results)
{
    const Listing &listing = results ? m_results : m_roster;
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    // m_loadingMore is shared by both lists, so a running read of one holds back the other.
    if (!listing.cursor || m_loadingMore || !token || m_disposed)
        co_return;
    // Called again after the wait to compare. `results` is fixed at the start, so a roster page
    // still reaches the roster when a query is set meanwhile.
    const auto generationOf = [this, results] {
        return results ? m_searchGeneration : m_rosterGeneration;
    };
    const quint64 generation = generationOf();
    const std::optional<QString> query = results ? std::optional(m_query) : std::nullopt;
    const std::optional<QString> cursor = listing.cursor;
    // The counter goes on across clear(), so a read from before it cannot hold the same number as
    // one started after.
    const quint64 ticket = ++m_moreTickets;
    m_moreTicket = ticket;
    m_loadingMore = true;
    m_moreError.reset();
    notify();

    QPointer self(this);
    const PageOutcome outcome = co_await readPage(*token, query, cursor);
    if (!self)
        co_return;
    bool changedHere = false;
    if (!m_disposed && generation == generationOf()) {
        if (outcome.page) {
            mergeIntoListing(results ? m_results : m_roster, *outcome.page);
            adopt(outcome.page->items);
            changedHere = true;
        } else if (outcome.sessionInvalid) {
            revalidate();
        } else {
            m_moreError = outcome.failure;
            changedHere = true;
        }
    }
    // Only the read that holds the current ticket ends the loading-more state: one started
    // before a clear() must not end one started after it.
    if (m_moreTicket == ticket) {
        m_loadingMore = false;
        m_moreTicket.reset();
        changedHere = true;
    }
    if (changedHere)
        notify();
}

// --- searching

void UserDirectoryStore::setQuery(const QString &text)
{
    const QString query = trimUnicode(text);
    // Compares trimmed texts: going from "ann" to "ann " neither restarts the pause nor drops the
    // results.
    if (query == m_query)
        return;
    m_query = query;
    // Makes a search already running drop its answer; cancelling the timer stops just one that has
    // not started.
    ++m_searchGeneration;
    ++m_revision;
    m_searchTimer.cancel();
    m_results = Listing{};
    pruneStale();
    m_searchError.reset();
    m_moreError.reset();
    if (m_query.isEmpty()) {
        m_searching = false;
        notify();
        return;
    }
    m_searching = true;
    notify();
    const quint64 generation = m_searchGeneration;
    m_searchTimer = m_clock.singleShot(kSearchPause, this, [this, generation] {
        spawn(runSearch(generation), "user directory search");
    });
}

QCoro::Task<> UserDirectoryStore::retrySearch()
{
    if (m_query.isEmpty()) {
        co_await load();
        co_return;
    }
    // A search still waiting in the timer holds the older number, so it returns at once when it
    // fires and the query is not read twice.
    const quint64 generation = ++m_searchGeneration;
    m_searching = true;
    m_searchError.reset();
    notify();
    co_await runSearch(generation);
}

QCoro::Task<> UserDirectoryStore::runSearch(quint64 generation)
{
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || m_query.isEmpty() || m_disposed || generation != m_searchGeneration)
        co_return;
    QPointer self(this);
    const PageOutcome outcome = co_await readPage(*token, m_query, std::nullopt);
    // Example: search 4 is waiting for its page when setQuery() moves the generation to 5; answer
    // 4 returns here and leaves m_searching to search 5.
    if (!self || m_disposed || generation != m_searchGeneration)
        co_return;
    m_searching = false;
    if (outcome.page) {
        startListing(m_results, *outcome.page);
        adopt(outcome.page->items);
        pruneStale();
        ++m_revision;
        notify();
    } else if (outcome.sessionInvalid) {
        m_searchError = kSessionExpired;
        notify();
        revalidate();
    } else {
        m_searchError = outcome.failure;
        notify();
    }
}

// --- presence refresh, clearing

QCoro::Task<> UserDirectoryStore::refreshPresence()
{
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || m_disposed || m_phase != UserDirectoryPhase::ready)
        co_return;
    const quint64 generation = m_rosterGeneration;
    QPointer self(this);
    const PageOutcome outcome = co_await readPage(*token, std::nullopt, std::nullopt);
    if (!self || m_disposed || generation != m_rosterGeneration)
        co_return;
    if (outcome.page) {
        // Only persons already listed are refreshed; the roster's pages stay as they were.
        for (const WorkspaceUser &person : outcome.page->items) {
            if (m_roster.users.contains(person.id))
                m_roster.users.insert(person.id, person);
        }
        // Unmarks the persons of this page as stale. Those on later pages stay marked until an
        // event or another read brings them.
        adopt(outcome.page->items);
        notify();
    } else if (outcome.sessionInvalid) {
        revalidate();
    }
}

void UserDirectoryStore::pruneStale()
{
    // erase() already yields the next element, so the iterator is advanced by hand only when an id
    // is kept.
    for (auto it = m_stale.begin(); it != m_stale.end();) {
        if (m_roster.users.contains(*it) || m_results.users.contains(*it))
            ++it;
        else
            it = m_stale.erase(it);
    }
}

void UserDirectoryStore::clear()
{
    // Both generations move, so reads still running cannot fill the emptied lists. The ticket
    // counters are kept, since finish() and loadMoreOf() tell old reads from new ones by them.
    ++m_rosterGeneration;
    m_roster = Listing{};
    ++m_searchGeneration;
    m_searchTimer.cancel();
    m_results = Listing{};
    m_fetched.clear();
    // Later calls start their own fetch; callers already waiting hold their own copy of the task.
    m_inFlight.clear();
    m_query.clear();
    m_searchError.reset();
    m_error.reset();
    m_moreError.reset();
    m_searching = false;
    m_loadingMore = false;
    m_moreTicket.reset();
    m_confirmedAt.clear();
    m_pendingPresence.clear();
    m_seenEventIds.clear();
    m_stale.clear();
    m_phase = UserDirectoryPhase::idle;
    notify();
}

// May be called more than once, and the destructor calls it too. Running reads are not cancelled:
// they see m_disposed when they resume and leave the lists alone.
void UserDirectoryStore::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_searchTimer.cancel();
    m_subscriptions.clear();
}

void UserDirectoryStore::revalidate()
{
    if (m_onSessionInvalid)
        m_onSessionInvalid();
}

void UserDirectoryStore::notify()
{
    // After dispose() the store stays silent, even if clear() is still called.
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_user_directory_store.cpp"
