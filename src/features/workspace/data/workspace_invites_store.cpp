/*
 * Keeps a list of invites and the links known for them, runs create, resend and revoke against the
 * listing, and reports through changed(). A load replaces the whole list; a command changes it
 * only after the server's answer. The store may be cleared, disposed or destroyed during a wait,
 * so work notes a counter before it and compares afterwards: m_loadGeneration for loads,
 * m_cacheEpoch for command results and links, m_clears for busy flags. useCache() swaps the cache
 * behind the links and starts them afresh.
 */
#include "features/workspace/data/workspace_invites_store.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/cache/data/invite_link_cache.h"
#include "features/realtime/data/realtime_connection.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace quillora {

namespace {

const QString kRefreshFailed = QStringLiteral("Не удалось обновить список: ");

// Input that is equal after trimming gives the same key, so a retry takes the same command id. The
// label " Team " with one hour and no email gives "create||Team|3600|"; an absent value and an
// empty one look alike, and fractions of a second are cut off. The three-argument arg() fills all
// places in one pass, so a "%2" typed into a field stays text.
QString createKey(const std::optional<QString> &email, const std::optional<QString> &label,
                  const std::optional<Duration> &expiry)
{
    const QString seconds =
        expiry ? QString::number(std::chrono::duration_cast<std::chrono::seconds>(*expiry).count())
               : QString();
    return QStringLiteral("create|%1|%2|%3|")
        .arg(email ? trimUnicode(*email) : QString(), label ? trimUnicode(*label) : QString(),
             seconds);
}

bool isSessionInvalid(const WorkspaceInvitesException &failure)
{
    return dynamic_cast<const InvitesSessionInvalidException *>(&failure) != nullptr;
}

// Cache failures only mean that a link is not remembered (or not forgotten until later).
QCoro::Task<> writeQuietly(std::shared_ptr<InviteLinkCache> cache, QString inviteId, QString url)
{
    try {
        co_await cache->write(std::move(inviteId), std::move(url));
    } catch (const std::runtime_error &) {
    }
}

QCoro::Task<> forgetQuietly(std::shared_ptr<InviteLinkCache> cache, QStringList inviteIds)
{
    // The try sits inside the loop so that one id the cache fails to forget does not keep the
    // others there.
    for (const QString &inviteId : inviteIds) {
        try {
            co_await cache->forget(inviteId);
        } catch (const std::runtime_error &) {
        }
    }
}

QCoro::Task<OrderedMap<QString, QString>> readQuietly(std::shared_ptr<InviteLinkCache> cache)
{
    try {
        co_return co_await cache->read();
    } catch (const std::runtime_error &) {
        // A cache that cannot be read counts as empty, so useCache() goes on without remembered
        // links.
        co_return OrderedMap<QString, QString>();
    }
}

} // namespace

WorkspaceInvitesStore::WorkspaceInvitesStore(InviteListing &listing, Revalidate onSessionInvalid,
                                             RealtimeConnection &realtime,
                                             TokenProvider sessionToken, Clock &clock,
                                             QObject *parent)
    : QObject(parent),
      m_listing(listing),
      m_onSessionInvalid(std::move(onSessionInvalid)),
      m_sessionToken(std::move(sessionToken)),
      m_clock(clock)
{
    // With a direct connection onEvent() runs inside the emit, on the emitting thread, so the
    // connection has to emit on the store's own thread.
    m_eventSubscription += connect(&realtime, &RealtimeConnection::events, this,
                                   &WorkspaceInvitesStore::onEvent, Qt::DirectConnection);
}

WorkspaceInvitesStore::WorkspaceInvitesStore(std::unique_ptr<InviteListing> listing,
                                             Revalidate onSessionInvalid,
                                             RealtimeConnection &realtime,
                                             TokenProvider sessionToken, Clock &clock,
                                             QObject *parent)
    : WorkspaceInvitesStore(*listing, std::move(onSessionInvalid), realtime,
                            std::move(sessionToken), clock, parent)
{
    // The delegated constructor has already bound m_listing to this object. Moving the pointer
    // leaves the object at its address, so the reference stays valid; a null pointer must not be
    // passed, as it is dereferenced first.
    m_ownedListing = std::move(listing);
}

WorkspaceInvitesStore::~WorkspaceInvitesStore() = default;

std::optional<QString> WorkspaceInvitesStore::takeActionError()
{
    return std::exchange(m_actionError, std::nullopt);
}

// --- the list

QCoro::Task<> WorkspaceInvitesStore::load()
{
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || m_disposed)
        co_return;
    // Each load makes earlier ones stale, so with two on their way only the newer answer counts,
    // whichever arrives last. Only an empty list shows as loading; a refresh leaves the rows and
    // the phase alone until its answer is in.
    const quint64 generation = ++m_loadGeneration;
    if (m_invites.empty()) {
        m_phase = WorkspaceInvitesPhase::loading;
        m_error.reset();
        notify();
    }

    // The pointer is tested first in the check below, because the store may be destroyed during
    // the wait and its members can be read only while the pointer is set.
    QPointer self(this);
    const auto current = [&] {
        return self && !m_disposed && m_loadGeneration == generation;
    };
    try {
        std::vector<WorkspaceInvite> invites = co_await m_listing.list(*token);
        if (!current())
            co_return;
        m_invites = std::move(invites);
        m_phase = WorkspaceInvitesPhase::ready;
        purgeInactive(m_invites, m_cache);
        notify();
    } catch (const WorkspaceInvitesException &failure) {
        if (!current())
            co_return;
        if (isSessionInvalid(failure)) {
            if (m_onSessionInvalid)
                spawnCall(m_onSessionInvalid, "invites: revalidation");
            // Nothing is shown as loading while the sign-in is checked; the next showing loads.
            if (m_phase == WorkspaceInvitesPhase::loading) {
                m_phase = WorkspaceInvitesPhase::idle;
                notify();
            }
            co_return;
        }
        // With rows on screen a failed refresh is only an action message and the old rows stay; an
        // empty list turns to failed.
        if (!m_invites.empty()) {
            m_actionError = kRefreshFailed + failure.message();
        } else {
            m_error = failure.message();
            m_phase = WorkspaceInvitesPhase::failed;
        }
        notify();
    }
}

void WorkspaceInvitesStore::purgeInactive(const std::vector<WorkspaceInvite> &invites,
                                          const std::shared_ptr<InviteLinkCache> &cache)
{
    // The state is worked out for the present moment, so an invite that expired since it was
    // listed loses its link too. Only links held in m_links are considered, so this has to run
    // before that map is emptied.
    const Instant now = m_clock.now();
    QStringList stale;
    for (const WorkspaceInvite &invite : invites) {
        if (invite.stateAt(now) != WorkspaceInviteState::active && m_links.contains(invite.id))
            stale.append(invite.id);
    }
    for (const QString &inviteId : std::as_const(stale))
        m_links.remove(inviteId);
    if (cache && !stale.isEmpty())
        spawn(forgetQuietly(cache, stale), "invites: forgetting inactive links");
}

// --- actions

void WorkspaceInvitesStore::onActionFailure(const WorkspaceInvitesException &failure,
                                            const QString &key)
{
    // A refusal ends the command; without a verdict the same action is the same command.
    if (failure.code())
        m_commandIds.forget(key);
    // The command id is settled above even after dispose(). Nothing is notified here: the finish()
    // of the caller sends one signal for the error and the busy state together.
    if (m_disposed)
        return;
    // An expired session leaves no action error, as the revalidation takes over. Its exception
    // carries a code, so the id was forgotten above and the next attempt is a new command.
    if (isSessionInvalid(failure)) {
        if (m_onSessionInvalid)
            spawnCall(m_onSessionInvalid, "invites: revalidation");
        return;
    }
    m_actionError = failure.message();
}

QCoro::Task<> WorkspaceInvitesStore::create(std::optional<QString> email,
                                            std::optional<QString> label,
                                            std::optional<Duration> expiry)
{
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || m_disposed || m_creating)
        co_return;
    const QString key = createKey(email, label, expiry);
    const QString commandId = m_commandIds.take(key);
    // The two counters part the result from the busy flag. useCache() moves only the epoch: the
    // result is dropped, but the flag is still lowered by this command. clear() moves both: it has
    // lowered the flag itself, and a create begun since may have raised it again.
    const quint64 epoch = m_cacheEpoch;
    const quint64 clears = m_clears;
    m_creating = true;
    m_actionError.reset();
    notify();

    QPointer self(this);
    const auto current = [&] { return self && !m_disposed && m_cacheEpoch == epoch; };
    const auto finish = [&] {
        if (!self)
            return;
        if (m_clears == clears)
            m_creating = false;
        notify();
    };
    try {
        const CreatedInvite created =
            co_await m_listing.create(commandId, email, expiry, label, *token);
        if (self)
            m_commandIds.forget(key);
        // The link is written to the cache before it is shown, and the check is repeated below
        // because the write is a wait too. If useCache() ran during the request, the link enters
        // neither the new cache nor m_links.
        if (current()) {
            if (const auto cache = m_cache)
                co_await writeQuietly(cache, created.invite.id, created.url);
        }
        if (current()) {
            m_lastCreated = created;
            m_links.insert(created.invite.id, created.url);
            // A refresh may have listed it already.
            std::erase_if(m_invites, [&](const WorkspaceInvite &invite) {
                return invite.id == created.invite.id;
            });
            m_invites.insert(m_invites.begin(), created.invite);
            // A create that succeeds before any load, or after a failed one, makes the list ready
            // as well, and from then on onEvent() reloads it.
            m_phase = WorkspaceInvitesPhase::ready;
        }
    } catch (const WorkspaceInvitesException &failure) {
        if (self)
            onActionFailure(failure, key);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

QCoro::Task<> WorkspaceInvitesStore::resend(WorkspaceInvite invite)
{
    // This method is not a coroutine, so its parameter is gone once the task is returned; the
    // closures therefore hold their own copy of the id. The call yields nullopt because a resend
    // changes no row, only m_resent.
    const QString inviteId = invite.id;
    return perInvite(m_resending, QStringLiteral("resend|"), inviteId,
                     [this, inviteId](QString commandId, QString token)
                         -> QCoro::Task<std::optional<WorkspaceInvite>> {
                         co_await m_listing.resend(std::move(commandId), inviteId,
                                                   std::move(token));
                         co_return std::nullopt;
                     },
                     [this, inviteId](const std::optional<WorkspaceInvite> &) {
                         m_resent.insert(inviteId);
                     });
}

QCoro::Task<> WorkspaceInvitesStore::revoke(WorkspaceInvite invite)
{
    const QString inviteId = invite.id;
    return perInvite(m_revoking, QStringLiteral("revoke|"), inviteId,
                     [this, inviteId](QString commandId, QString token)
                         -> QCoro::Task<std::optional<WorkspaceInvite>> {
                         co_return co_await m_listing.revoke(std::move(commandId), inviteId,
                                                             std::move(token));
                     },
                     [this](const std::optional<WorkspaceInvite> &revoked) {
                         if (revoked)
                             applyRevoked(*revoked);
                     });
}

void WorkspaceInvitesStore::applyRevoked(const WorkspaceInvite &revoked)
{
    // The row is replaced where it stands, so a revoked invite stays in the list at its position
    // with the state the server answered.
    const auto listed =
        std::find_if(m_invites.begin(), m_invites.end(),
                     [&](const WorkspaceInvite &held) { return held.id == revoked.id; });
    if (listed != m_invites.end())
        *listed = revoked;
    if (m_lastCreated && m_lastCreated->invite.id == revoked.id)
        m_lastCreated.reset();
    // A revoked link is worthless, and still a credential until it is gone.
    m_links.remove(revoked.id);
    if (m_cache)
        spawn(forgetQuietly(m_cache, QStringList{revoked.id}),
              "invites: forgetting a revoked link");
}

QCoro::Task<> WorkspaceInvitesStore::perInvite(QSet<QString> &inFlight, QString keyPrefix,
                                               QString inviteId, InviteCall call,
                                               Succeeded succeeded)
{
    // A second resend of the same invite is ignored while the first runs, but a resend and a
    // revoke may overlap, as each has its own set and key, such as "resend|7" and "revoke|7". The
    // set is a member of the store, so after the wait it is touched only while self is set. The
    // coroutine frame holds both closures, which keeps their captures alive across the wait.
    const auto token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token || m_disposed || inFlight.contains(inviteId))
        co_return;
    inFlight.insert(inviteId);
    const QString key = keyPrefix + inviteId;
    const QString commandId = m_commandIds.take(key);
    const quint64 epoch = m_cacheEpoch;
    const quint64 clears = m_clears;
    m_actionError.reset();
    notify();

    QPointer self(this);
    const auto finish = [&] {
        if (!self)
            return;
        if (m_clears == clears)
            inFlight.remove(inviteId);
        notify();
    };
    try {
        const std::optional<WorkspaceInvite> answer = co_await call(commandId, *token);
        if (self) {
            m_commandIds.forget(key);
            if (!m_disposed && m_cacheEpoch == epoch)
                succeeded(answer);
        }
    } catch (const WorkspaceInvitesException &failure) {
        if (self)
            onActionFailure(failure, key);
    } catch (...) {
        // A failure of another kind also frees the invite before it reaches the caller. When the
        // call itself threw it, the command id is kept for a retry.
        finish();
        throw;
    }
    finish();
}

// --- the cache of links

QCoro::Task<> WorkspaceInvitesStore::useCache(std::shared_ptr<InviteLinkCache> cache)
{
    // Moving the epoch on first drops a read still running for an earlier cache and the results of
    // commands begun under it.
    const quint64 epoch = ++m_cacheEpoch;
    // Links of invites that are no longer active leave the cache that is let go.
    purgeInactive(m_invites, m_cache);
    m_cache = cache;
    // The links held so far belong to the cache being replaced and are not carried over. A null
    // cache ends here, with no links.
    const bool held = m_lastCreated || !m_links.isEmpty();
    m_lastCreated.reset();
    m_links.clear();
    if (held)
        notify();
    if (!cache || m_disposed)
        co_return;

    QPointer self(this);
    OrderedMap<QString, QString> stored = co_await readQuietly(cache);
    if (!self || m_disposed || m_cacheEpoch != epoch)
        co_return;
    for (const auto &[inviteId, url] : stored)
        m_links.insert(inviteId, url);
    // The cache may hold links of invites that have ended since, so the stored links are checked
    // against the current list before they are announced.
    purgeInactive(m_invites, m_cache);
    notify();
}

// --- realtime

void WorkspaceInvitesStore::onEvent(const SocketEvent &event)
{
    // An event without a version counts as version 1; one with version 2 is ignored. Only a ready
    // list reloads: while loading, an answer is already on its way, and an idle or failed list
    // waits for a load() from elsewhere.
    if (m_disposed || !m_listing.announces(event) || event.version().value_or(1) != 1
        || m_phase != WorkspaceInvitesPhase::ready)
        return;
    spawn(load(), "invites: reload on announcement");
}

// --- life

void WorkspaceInvitesStore::clear()
{
    ++m_loadGeneration;
    ++m_cacheEpoch; // what actions of the forgotten list answer later is dropped too
    ++m_clears;
    // This needs m_invites and m_links still filled, so it precedes their clearing. The cache
    // stays set and keeps the links of active invites.
    purgeInactive(m_invites, m_cache);
    m_invites.clear();
    m_commandIds.clear();
    m_revoking.clear();
    m_resending.clear();
    m_resent.clear();
    m_lastCreated.reset();
    m_links.clear();
    m_error.reset();
    m_actionError.reset();
    m_creating = false;
    m_phase = WorkspaceInvitesPhase::idle;
    notify();
}

void WorkspaceInvitesStore::dispose()
{
    // The flag alone silences notify() and makes running commands drop their results, so the epoch
    // need not move. Unlike clear(), this leaves the cache as it is.
    m_disposed = true;
    ++m_loadGeneration;
    m_eventSubscription.clear();
    m_lastCreated.reset();
    m_links.clear();
}

void WorkspaceInvitesStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_workspace_invites_store.cpp"
