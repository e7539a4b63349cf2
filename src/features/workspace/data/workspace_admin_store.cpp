/*
 * Keeps the member list of one filter and search text, and changes it from three sides: loaded
 * pages, the answers to role and status commands, and realtime events. load() starts a new
 * generation, and an answer begun under an older one no longer touches the list. Command answers
 * and events meet in apply(), which settles by version which copy wins and by filter whether the
 * member is listed. Failures pass through handleFatal(), which hands a lost session or lost access
 * to the callbacks; the others become texts for display. A realtime connection that becomes ready
 * again triggers a fresh load.
 */
#include "features/workspace/data/workspace_admin_store.h"

#include "core/async/spawn.h"
#include "core/json/json.h"
#include "core/util/trim_unicode.h"
#include "features/realtime/data/realtime_connection.h"

namespace quillora {

namespace {

void runRevalidation(const WorkspaceAdminStore::Revalidate &revalidate, const char *what)
{
    if (revalidate)
        spawnCall(revalidate, what);
}

} // namespace

// m_wasReady starts from the present status, so a connection that is already ready does not count
// as having just become so. The direct connections run the handlers inside the emission of the
// signal.
WorkspaceAdminStore::WorkspaceAdminStore(WorkspaceAdminApi &api, TokenProvider sessionToken,
                                         UserIdProvider signedInUserId, AccessLost onAccessLost,
                                         Revalidate onSessionInvalid, Revalidate onOwnRoleChanged,
                                         RealtimeConnection &realtime, Clock &clock,
                                         QObject *parent)
    : QObject(parent),
      m_api(api),
      m_sessionToken(std::move(sessionToken)),
      m_signedInUserId(std::move(signedInUserId)),
      m_onAccessLost(std::move(onAccessLost)),
      m_onSessionInvalid(std::move(onSessionInvalid)),
      m_onOwnRoleChanged(std::move(onOwnRoleChanged)),
      m_realtime(&realtime),
      m_clock(clock),
      m_wasReady(realtime.status() == RealtimeStatus::Ready)
{
    m_eventSubscription += connect(&realtime, &RealtimeConnection::events, this,
                                   &WorkspaceAdminStore::onEvent, Qt::DirectConnection);
    m_statusSubscription += connect(&realtime, &RealtimeConnection::changed, this,
                                    &WorkspaceAdminStore::onRealtimeStatus, Qt::DirectConnection);
}

WorkspaceAdminStore::~WorkspaceAdminStore() = default;

bool WorkspaceAdminStore::isEmpty() const
{
    // Requiring the ready phase keeps a list that is still loading, or that failed, from being
    // presented as empty.
    return m_phase == WorkspaceMembersPhase::ready && m_members.isEmpty() && !isSearchActive();
}

bool WorkspaceAdminStore::hasNoResults() const
{
    return m_phase == WorkspaceMembersPhase::ready && m_members.isEmpty() && isSearchActive();
}

std::optional<QString> WorkspaceAdminStore::takeActionError()
{
    // Reading the error also clears it, so the same failure is handed out once.
    return std::exchange(m_actionError, std::nullopt);
}

// --- loading

QCoro::Task<> WorkspaceAdminStore::load()
{
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || m_disposed)
        co_return;
    // From here on, answers to earlier loads, further pages and commands are stale. Clearing the
    // cursor also makes loadMore() refuse until the first page has arrived.
    const quint64 generation = m_generation.begin();
    m_reloadWhenReady = false;
    m_nextCursor.reset();
    m_error.reset();
    m_loadMoreError.reset();
    m_phase = WorkspaceMembersPhase::loading;
    notify();

    const WorkspaceMemberFilter filter = m_filter;
    const QString query = m_query;
    QPointer self(this);
    try {
        WorkspaceMemberPage page = co_await m_api.list(filter, query, *token);
        if (!self || m_disposed || !m_generation.isCurrent(generation))
            co_return;
        m_members.clear();
        for (WorkspaceMember &member : page.items) {
            // The id is copied out first because the member itself is moved in the same insert
            // call.
            const QString id = member.id();
            m_members.insert(id, std::move(member));
        }
        // The page limit counts from each first page, so a reload gets the full allowance again.
        m_pages = CursorWalk(kWorkspaceMembersMaxPages);
        m_nextCursor = followCursor(page.nextCursor);
        m_phase = WorkspaceMembersPhase::ready;
        notify();
    } catch (const WorkspaceAdminException &error) {
        if (!self || m_disposed || !m_generation.isCurrent(generation))
            co_return;
        if (handleFatal(error)) {
            // The root acts on the session; until then nothing is shown as loading.
            m_phase = WorkspaceMembersPhase::idle;
            // onRealtimeStatus() skips an idle list, which normally means one that was never
            // loaded. This flag marks the list as wanted, so the next ready connection loads it.
            m_reloadWhenReady = true;
            notify();
            co_return;
        }
        m_members.clear();
        m_error = error.message();
        m_phase = WorkspaceMembersPhase::failed;
        notify();
    }
}

QCoro::Task<> WorkspaceAdminStore::loadMore()
{
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || !m_nextCursor || m_loadingMore || m_disposed)
        co_return;
    // The current generation is read, not advanced: a further page belongs to the load that
    // produced its cursor, and a new load() makes it stale.
    const quint64 generation = m_generation.current();
    // Tells finish() whether this request still owns m_loadingMore. If this is run 1 and clear()
    // raises the count to 2, a later request is run 3, and the late end of run 1 leaves the flag
    // of run 3 alone.
    const quint64 run = ++m_loadMoreRuns;
    const QString cursor = *m_nextCursor;
    m_loadingMore = true;
    m_loadMoreError.reset();
    notify();

    QPointer self(this);
    const auto current = [&] { return self && !m_disposed && m_generation.isCurrent(generation); };
    // Also a dropped answer ends the loading-more state, unless a newer page request owns it.
    const auto finish = [&] {
        if (!self || run != m_loadMoreRuns)
            return;
        m_loadingMore = false;
        notify();
    };
    try {
        WorkspaceMemberPage page = co_await m_api.list(m_filter, m_query, *token, cursor);
        if (current()) {
            // An entry already present keeps its value and place: it may be newer from an event.
            for (WorkspaceMember &member : page.items) {
                if (!m_members.contains(member.id())) {
                    const QString id = member.id();
                    m_members.insert(id, std::move(member));
                }
            }
            m_nextCursor = followCursor(page.nextCursor);
        }
    } catch (const WorkspaceAdminException &error) {
        // A stale failure is ignored altogether, without reaching handleFatal(). After a current
        // one the cursor is still held, so the same page can be requested again.
        if (current() && !handleFatal(error))
            m_loadMoreError = error.message();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

std::optional<QString> WorkspaceAdminStore::followCursor(const std::optional<QString> &next)
{
    // An absent cursor stays absent either way; when m_pages refuses one, the list ends here and
    // loadMore() has nothing to follow.
    return m_pages.follow(next) ? next : std::nullopt;
}

void WorkspaceAdminStore::search(const QString &text)
{
    if (m_disposed)
        return;
    // Compared after trimming, so typing a space after "anna" starts no request.
    const QString trimmed = trimUnicode(text);
    if (trimmed == m_query)
        return;
    m_query = trimmed;
    // Each change restarts the wait, so a run of quick keystrokes ends in one load with the last
    // text.
    m_searchTimer.cancel();
    notify();
    m_searchTimer = m_clock.singleShot(kWorkspaceMembersSearchDebounce, this,
                                       [this] { spawn(load(), "workspace members: search"); });
}

QCoro::Task<> WorkspaceAdminStore::setFilter(WorkspaceMemberFilter filter)
{
    if (m_disposed || filter == m_filter)
        co_return;
    m_filter = filter;
    // The load below already uses the present query, so a search still waiting on the timer would
    // only repeat it.
    m_searchTimer.cancel();
    co_await load();
}

// --- commands

QCoro::Task<> WorkspaceAdminStore::changeRole(WorkspaceMember member, WorkspaceRole role)
{
    // The label becomes part of the retry key in mutate(), which keeps a role change apart from a
    // status change, and one target role from another.
    const QString label = QStringLiteral("role:") + toName(role);
    return mutate(member, label,
                  [this, role, member](QString commandId, QString token) {
                      // The version the caller saw is sent as the expected one; if the server has
                      // moved on, the answer is a conflict.
                      return m_api.setRole(std::move(commandId), member.version, member.id(), role,
                                           std::move(token));
                  });
}

QCoro::Task<> WorkspaceAdminStore::changeStatus(WorkspaceMember member,
                                                WorkspaceMemberStatus status)
{
    const QString label = QStringLiteral("status:") + toName(status);
    return mutate(member, label,
                  [this, status, member](QString commandId, QString token) {
                      return m_api.setStatus(std::move(commandId), member.version, member.id(),
                                             status, std::move(token));
                  });
}

// Runs one change for a member: it marks the member busy, sends the call under a command id,
// applies the answer and releases the member again. A second change of the same member is ignored
// while the first is under way; changes of different members may overlap.
QCoro::Task<> WorkspaceAdminStore::mutate(WorkspaceMember member, QString label, Call call)
{
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || m_disposed || m_busy.contains(member.id()))
        co_return;
    const QString memberId = member.id();
    m_busy.insert(memberId);
    const quint64 generation = m_generation.current();
    // The same change of the same member version keeps its command id across retries.
    const QString key = QStringList{memberId, label, QString::number(member.version)}.join(u'|');
    const QString commandId = m_commandIds.take(key);
    m_actionError.reset();
    notify();

    QPointer self(this);
    const auto current = [&] { return self && !m_disposed && m_generation.isCurrent(generation); };
    const auto finish = [&] {
        if (!self)
            return;
        m_busy.remove(memberId);
        notify();
    };
    try {
        const WorkspaceMember changed = co_await call(commandId, *token);
        if (self) {
            // The command is settled even if the list was reloaded meanwhile, so its id is given
            // up before the generation is looked at.
            m_commandIds.forget(key);
            if (current())
                apply(changed);
        }
    } catch (const WorkspaceMemberConflictException &conflict) {
        // This handler must stand before the one for the base class, which would otherwise take
        // the conflict and lose the member it carries. Showing the server's copy gives the next
        // attempt a current version.
        if (self) {
            m_commandIds.forget(key);
            if (current()) {
                if (conflict.currentMember())
                    apply(*conflict.currentMember());
                m_actionError = conflict.message();
            }
        }
    } catch (const WorkspaceAdminException &error) {
        if (self) {
            // Without a verdict (no connection, an unreadable reply) the retry is the same
            // command.
            if (error.code())
                m_commandIds.forget(key);
            if (current() && !handleFatal(error))
                m_actionError = error.message();
        }
    } catch (...) {
        // Whatever the failure, the member must leave m_busy, or every later change to it would be
        // ignored.
        finish();
        throw;
    }
    finish();
}

// Returns true when the failure concerns the whole session or workspace access and has been passed
// to a callback. Callers then store no error text of their own.
bool WorkspaceAdminStore::handleFatal(const WorkspaceAdminException &error)
{
    if (dynamic_cast<const WorkspaceAccessRevokedException *>(&error)) {
        if (m_onAccessLost)
            m_onAccessLost(std::nullopt);
        return true;
    }
    if (dynamic_cast<const WorkspaceSessionInvalidException *>(&error)) {
        runRevalidation(m_onSessionInvalid, "workspace members: revalidation");
        return true;
    }
    return false;
}

bool WorkspaceAdminStore::belongsToList(const WorkspaceMember &member) const
{
    const bool inactive = member.status == WorkspaceMemberStatus::inactive;
    // The inactive filter takes inactive members only; under another filter every other status
    // belongs, including one that was not recognised.
    return m_filter == WorkspaceMemberFilter::inactive ? inactive : !inactive;
}

void WorkspaceAdminStore::apply(const WorkspaceMember &member)
{
    // With version 5 held, an incoming 4 is dropped, while another 5 replaces the held copy. Late
    // answers and events therefore cannot take a member back.
    if (const WorkspaceMember *held = m_members.find(member.id());
        held && held->version > member.version)
        return;
    if (belongsToList(member)) {
        m_members.insert(member.id(), member);
        // A member whose new status no longer fits the filter is removed, as when someone is
        // deactivated while active members are shown. Nothing is announced if it was not listed.
        notify();
    } else if (m_members.remove(member.id())) {
        notify();
    }
}

// --- realtime

void WorkspaceAdminStore::onEvent(const SocketEvent &event)
{
    if (m_disposed)
        return;
    const QString &type = event.type();
    if (type == u"workspace.member.role_changed")
        onRoleChanged(event);
    else if (type == u"workspace.member.status_changed")
        onStatusChanged(event);
    else if (type == u"workspace.access_revoked")
        onAccessRevoked(event);
}

// Call this once per event: it records the id, so a second call for the same event would refuse
// it. A missing version counts as 1 and other versions are refused unrecorded. An event without an
// id is accepted each time, as repeats cannot be recognised.
bool WorkspaceAdminStore::accept(const SocketEvent &event)
{
    if (event.version().value_or(1) != 1)
        return false;
    const auto id = event.id();
    if (!id)
        return true;
    return m_seenEvents.insert(*id);
}

std::optional<WorkspaceAdminStore::MemberChange>
WorkspaceAdminStore::memberChangeOf(const SocketEvent &event)
{
    if (!accept(event))
        return std::nullopt;
    auto memberId = event.dataText("memberId");
    const auto version = lenientInt(event.data(), "version");
    if (!memberId || !version)
        return std::nullopt;
    return MemberChange{std::move(*memberId), *version};
}

void WorkspaceAdminStore::applyChange(const QString &memberId, const MemberUpdate &change)
{
    // An event carries only an id and the changed fields, not a whole member, so it can update or
    // remove a listed member but never add one.
    if (const WorkspaceMember *held = m_members.find(memberId)) {
        const WorkspaceMember next = change(*held);
        if (!(next == *held))
            apply(next);
    }
}

void WorkspaceAdminStore::onRoleChanged(const SocketEvent &event)
{
    const auto change = memberChangeOf(event);
    if (!change)
        return;
    const WorkspaceRole role = workspaceRoleOf(lenientString(event.data(), "role"));
    // Checked before the list is touched, so a change of one's own role is acted on even when
    // one's own entry is not loaded or is filtered out.
    if (m_signedInUserId && m_signedInUserId() == change->memberId)
        runRevalidation(m_onOwnRoleChanged, "workspace members: own role changed");
    // The callback above may have disposed of the store, so the flag is tested a second time.
    if (m_disposed)
        return;
    applyChange(change->memberId, [&](const WorkspaceMember &held) {
        return held.withRole(role, change->version);
    });
}

void WorkspaceAdminStore::onStatusChanged(const SocketEvent &event)
{
    const auto change = memberChangeOf(event);
    if (!change)
        return;
    const auto status = lenientString(event.data(), "status");
    // A missing or unfamiliar status is ignored here, so it cannot overwrite a known one.
    if (status != u"active" && status != u"inactive")
        return;
    std::optional<Instant> deactivatedAt;
    if (const auto text = lenientString(event.data(), "deactivatedAt"))
        deactivatedAt = parseIso8601(*text);
    applyChange(change->memberId, [&](const WorkspaceMember &held) {
        return held.withStatus(workspaceMemberStatusOf(status), change->version, deactivatedAt);
    });
}

void WorkspaceAdminStore::onAccessRevoked(const SocketEvent &event)
{
    if (!accept(event))
        return;
    const auto me = m_signedInUserId ? m_signedInUserId() : std::nullopt;
    const auto scopeId = event.scopeId();
    // The event is skipped only when both ids are known and differ. If either is missing, it is
    // taken to concern the signed-in person.
    if (me && scopeId && *scopeId != *me)
        return; // about another person
    if (m_onAccessLost)
        m_onAccessLost(event.dataText("reason"));
}

void WorkspaceAdminStore::onRealtimeStatus()
{
    if (m_disposed || !m_realtime)
        return;
    const bool ready = m_realtime->status() == RealtimeStatus::Ready;
    // Only the step from not ready to ready counts; repeated signals while ready load nothing. The
    // reload picks up changes whose events were not received in between.
    const bool becameReady = ready && !m_wasReady;
    m_wasReady = ready;
    if (becameReady && (m_phase != WorkspaceMembersPhase::idle || m_reloadWhenReady))
        spawn(load(), "workspace members: catch-up");
}

// --- life

void WorkspaceAdminStore::clear()
{
    // Makes answers still under way stale before the state is emptied, so they cannot fill the
    // list again.
    m_generation.begin();
    m_searchTimer.cancel();
    m_members.clear();
    m_commandIds.clear();
    m_busy.clear();
    m_seenEvents.clear();
    m_nextCursor.reset();
    m_pages = CursorWalk(kWorkspaceMembersMaxPages);
    m_query.clear();
    m_filter = WorkspaceMemberFilter::active;
    m_phase = WorkspaceMembersPhase::idle;
    m_error.reset();
    m_loadMoreError.reset();
    m_actionError.reset();
    m_loadingMore = false;
    // Disowns a page request still under way, so its finish() will not reset the flag of a later
    // one.
    ++m_loadMoreRuns;
    m_reloadWhenReady = false;
    notify();
}

void WorkspaceAdminStore::dispose()
{
    // Set before the rest, so nothing is announced from here on. Requests still under way run to
    // their end but no longer change the list.
    m_disposed = true;
    m_generation.begin();
    m_searchTimer.cancel();
    m_statusSubscription.clear();
    m_eventSubscription.clear();
}

void WorkspaceAdminStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_workspace_admin_store.cpp"
