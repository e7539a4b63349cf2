// The gazebo store: state, the full load, the per-account cache with its serial write chain,
// the commands and the recording queries.

#include "features/gazebos/data/gazebo_store.h"

#include "core/async/spawn.h"
#include "features/gazebos/data/gazebo_cache.h"
#include "features/gazebos/data/gazebo_failures.h"
#include "features/gazebos/data/gazebos_api.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/realtime/data/realtime_connection.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace quillora {

// Sums up two changes without reconciling them: a gazebo upserted in one and removed in the other
// ends up in both lists.
void GazeboStore::Change::add(const Change &other)
{
    upserted += other.upserted;
    removed += other.removed;
    eventIds += other.eventIds;
}

GazeboStore::GazeboStore(TextGetter accountId, TextGetter workspaceId, GazebosApi &api,
                         std::function<void()> revalidate, RealtimeConnection &realtime,
                         TextGetter accessToken, Clock &clock, RandomSource random,
                         AppLifecycle *lifecycle, DiagnosticSink sink, QObject *parent)
    : QObject(parent), m_accountId(std::move(accountId)), m_workspaceId(std::move(workspaceId)),
      m_api(api), m_revalidate(std::move(revalidate)), m_realtime(realtime),
      m_accessToken(std::move(accessToken)), m_clock(clock), m_random(std::move(random)),
      m_sink(sink ? std::move(sink)
                  : DiagnosticSink([](const QString &line) {
                        qDebug().noquote() << QStringLiteral("[gazebos] ") + line;
                    })),
      m_activity([this] { notify(); }, [this](const QString &line) { report(line); })
{
    // Direct connections run the handler inside the emission, so the store has dealt with an event
    // before the emitter goes on. The connections are collected because dispose has to end them.
    m_subscriptions += connect(&realtime, &RealtimeConnection::events, this,
                               &GazeboStore::onEvent, Qt::DirectConnection);
    // The signal tells of later changes, so the status at construction has to be read here.
    m_realtimeReady = realtime.status() == RealtimeStatus::Ready;
    m_subscriptions += connect(&realtime, &RealtimeConnection::changed, this,
                               &GazeboStore::onRealtimeStatus, Qt::DirectConnection);
    // bounded() excludes its upper limit, hence the + 1: a maximum of 500 gives 0 to 500. Zero or
    // a negative maximum gives 0 without a draw.
    if (!m_random) {
        m_random = [](qint64 maxInclusive) {
            return maxInclusive > 0 ? QRandomGenerator::global()->bounded(maxInclusive + 1) : 0;
        };
    }
    if (lifecycle) {
        m_subscriptions += connect(lifecycle, &AppLifecycle::changed, this,
                                   &GazeboStore::didChangeAppLifecycleState,
                                   Qt::DirectConnection);
    }
}

GazeboStore::~GazeboStore()
{
    // Does nothing when the owner has already called dispose.
    dispose();
}

// --- reading -------------------------------------------------------------------------------

QList<Gazebo> GazeboStore::gazebos() const
{
    QList<Gazebo> list;
    list.reserve(qsizetype(m_gazebos.size()));
    for (const auto &entry : m_gazebos)
        list.append(entry.second);
    // Gazebos that compare as equal keep the order of the map. The list is a copy, so the caller
    // may keep it across changes.
    std::stable_sort(list.begin(), list.end(),
                     [](const Gazebo &a, const Gazebo &b) { return Gazebo::compare(a, b) < 0; });
    return list;
}

std::optional<Gazebo> GazeboStore::gazebo(const QString &gazeboId) const
{
    return m_gazebos.value(gazeboId);
}

QList<GazeboActivityHint> GazeboStore::activityFor(const QString &gazeboId) const
{
    return m_activity.forGazebo(gazeboId);
}

QMetaObject::Connection GazeboStore::recordingSummaryUpdates(const QString &gazeboId,
                                                             const QString &sessionId,
                                                             QObject *context,
                                                             std::function<void()> handler)
{
    // An empty reference stands for every session, so it runs the handler of each subscriber;
    // clear and a return to the foreground send it. Qt drops the connection when `context` is
    // destroyed.
    return connect(this, &GazeboStore::summaryUpdate, context,
                   [gazeboId, sessionId, handler = std::move(handler)](
                       const std::optional<GazeboSummaryRef> &session) {
                       if (!session || (session->gazeboId == gazeboId
                                        && session->sessionId == sessionId))
                           handler();
                   });
}

// --- small helpers -------------------------------------------------------------------------

bool GazeboStore::isCurrent(quint64 generation) const
{
    // Coroutines take a generation before they wait and ask here afterwards. The answer turns
    // false once a load, a clear or a dispose has moved the fence, and the reply must then be left
    // unapplied.
    return !m_disposed && m_fence.isCurrent(generation);
}

void GazeboStore::notify()
{
    if (!m_disposed)
        emit changed();
}

void GazeboStore::report(const QString &line)
{
    if (m_disposed)
        return;
    // Sent once the current step is done, and dropped when a load, a clear or a dispose came
    // in between.
    const quint64 generation = m_fence.current();
    QMetaObject::invokeMethod(
        this,
        [this, generation, line] {
            if (!isCurrent(generation))
                return;
            try {
                m_sink(line);
            } catch (...) {
                // A failing sink never disturbs the store.
            }
        },
        Qt::QueuedConnection);
}

Gazebo::Diagnostics GazeboStore::reporter()
{
    // The returned callback may outlive the store, so it holds a weak pointer and drops the line
    // once the store is gone.
    QPointer self(this);
    return [self](const QString &line) {
        if (self)
            self->report(line);
    };
}

// Filters on kind alone: an unknown kind is reported and dropped, other kinds that are not
// persistent are dropped without a line, and a persistent gazebo with unknown access or status is
// reported but kept.
QList<Gazebo> GazeboStore::persistentOnly(const QList<Gazebo> &gazebos)
{
    QList<Gazebo> kept;
    for (const Gazebo &gazebo : gazebos) {
        if (gazebo.kind == GazeboKind::unknown) {
            report(QStringLiteral("ignored Gazebo %1 with unknown kind").arg(gazebo.id));
            continue;
        }
        if (gazebo.kind != GazeboKind::persistent)
            continue;
        if (gazebo.accessType == GazeboAccessType::unknown)
            report(QStringLiteral("Gazebo %1 has unknown accessType").arg(gazebo.id));
        if (gazebo.status == GazeboStatus::unknown)
            report(QStringLiteral("Gazebo %1 has unknown status").arg(gazebo.id));
        kept.append(gazebo);
    }
    return kept;
}

// Compares against the held gazebos, so it must run before replaceGazebos: holding {a, b} with {b,
// c} kept gives {a}.
QStringList GazeboStore::vanishedIds(const QList<Gazebo> &kept) const
{
    QSet<QString> keptIds;
    for (const Gazebo &gazebo : kept)
        keptIds.insert(gazebo.id);
    QStringList vanished;
    for (const auto &entry : m_gazebos) {
        if (!keptIds.contains(entry.first))
            vanished.append(entry.first);
    }
    return vanished;
}

void GazeboStore::replaceGazebos(const QList<Gazebo> &gazebos)
{
    m_gazebos.clear();
    for (const Gazebo &gazebo : gazebos)
        m_gazebos.insert(gazebo.id, gazebo);
}

// --- cache ---------------------------------------------------------------------------------

void GazeboStore::useCache(std::shared_ptr<GazeboCache> cache)
{
    bool reload = false;
    // The key of the last cache is kept even when the cache is set to null, so a change of account
    // is noticed on the way from one cache through none to another. The state is then cleared so
    // that one account's gazebos are not written into the other's cache.
    if (cache && m_cacheAccountKey && *m_cacheAccountKey != cache->accountKey()) {
        // Read before clear, which resets both flags.
        reload = m_isLoading || m_isLoaded;
        clear();
    }
    m_cache = cache;
    if (cache)
        m_cacheAccountKey = cache->accountKey();
    // Reached with gazebos when a cache is attached to a store that already holds some. After a
    // change of account the map is empty and this write is skipped.
    if (cache && !m_gazebos.isEmpty()) {
        // The held state is read when the write runs, not now.
        QPointer self(this);
        enqueueWrite(
            [self](GazeboCache &target) -> QCoro::Task<> {
                QList<Gazebo> gazebos;
                QStringList eventIds;
                std::optional<QString> cursor;
                std::optional<qint64> sequence;
                if (self) {
                    for (const auto &entry : self->m_gazebos)
                        gazebos.append(entry.second);
                    eventIds = QStringList(self->m_seenEventIds.begin(), self->m_seenEventIds.end());
                    cursor = self->m_nextCursor;
                    sequence = self->m_cursorSequence;
                }
                // The last argument is true only when cursor and sequence are both held; hydrate
                // likewise takes them as a pair.
                return target.replaceSnapshot(gazebos, eventIds, cursor, sequence,
                                              cursor.has_value() && sequence.has_value());
            },
            m_fence.current());
    }
    // Started after m_cache is set, so the load writes its snapshot to the new account's cache.
    if (reload)
        spawn(load(), "gazebo load after a change of account");
}

// Fills an empty store from the cache. It begins no generation of its own, so a load started
// during the read makes the result stale, and the fresh list is not overwritten with cached data.
QCoro::Task<> GazeboStore::hydrate()
{
    const quint64 generation = m_fence.current();
    const std::shared_ptr<GazeboCache> cache = m_cache;
    if (!cache)
        co_return;
    QPointer self(this);
    const std::optional<CachedGazebos> cached = co_await cache->read();
    // `self` has to be tested first, since the other checks read members. The result is also
    // dropped when the cache was swapped during the read or gazebos have arrived by another way.
    if (!self || !isCurrent(generation) || m_cache != cache || !cached || !m_gazebos.isEmpty())
        co_return;
    replaceGazebos(persistentOnly(cached->gazebos));
    m_seenEventIds.clear();
    for (const QString &id : cached->seenEventIds)
        m_seenEventIds.insert(id);
    // A cursor is of use only with its sequence. If either is missing, both are dropped along with
    // the seen event ids, while the gazebos themselves stay.
    if (cached->cursor && cached->sequence) {
        m_nextCursor = cached->cursor;
        m_lastSequence = cached->sequence;
        m_cursorSequence = cached->sequence;
    } else {
        m_nextCursor.reset();
        m_lastSequence.reset();
        m_cursorSequence.reset();
        m_seenEventIds.clear();
    }
    m_isLoaded = true;
    notify();
}

// Makes two tasks of one write: `step` fails as the write fails, `handled` reports the failure and
// ends normally. The chain goes on from `handled`, so one failed write does not stop the next.
// With `propagate` the caller gets `step` and has to deal with the exception itself, as runLoad
// does.
SharedTask<> GazeboStore::enqueueWrite(CacheWrite write, quint64 generation, bool propagate)
{
    SharedTask<> step(runWrite(m_writeChain, std::move(write), generation));
    SharedTask<> handled(reportWriteFailure(step));
    m_writeChain = handled;
    return propagate ? step : handled;
}

// Waits for its turn, then checks again whether the write is still wanted. `write` is held by
// value in this frame, so the captures of a lambda that is itself a coroutine live until the write
// is done.
QCoro::Task<> GazeboStore::runWrite(SharedTask<> previous, CacheWrite write, quint64 generation)
{
    QPointer self(this);
    if (previous.isValid())
        co_await previous; // never fails: each step's failure is handled in the chain
    if (!self || !isCurrent(generation) || !m_cache)
        co_return; // stale, or no cache to write to: done
    // The copy keeps the cache alive to the end of the write, even if useCache swaps it meanwhile.
    const std::shared_ptr<GazeboCache> cache = m_cache;
    co_await write(*cache);
}

QCoro::Task<> GazeboStore::reportWriteFailure(SharedTask<> step)
{
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await step;
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is dropped without a line when the store is gone, since report is a member.
    if (failure && self)
        report(QStringLiteral("event=cache_write outcome=failed type=")
               + gazebo_failures::typeName(failure));
}

// --- load ----------------------------------------------------------------------------------

QCoro::Task<> GazeboStore::load()
{
    cancelRetry();
    // Older loads and queued writes become stale here and stop at their next check, so two loads
    // never both apply their lists.
    const quint64 generation = m_fence.begin();
    if (m_disposed || !m_accessToken())
        co_return;
    m_isLoading = true;
    m_presenceRecovering = true;
    beginRecoveryTelemetry(generation);
    setRecoveryState(GazeboRecoveryState::loadingSnapshot);
    m_error.reset();
    notify();

    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await runLoad(generation);
    } catch (const std::logic_error &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        failRecovery(failure, generation, QStringLiteral("snapshot"));
    // A load that was overtaken leaves the flag alone, because it now belongs to the newer load.
    if (isCurrent(generation)) {
        m_isLoading = false;
        notify();
    }
}

// Order matters here: fetch, replace the state in memory, write the snapshot, announce what
// vanished, then catch up on events. After each wait the generation is checked before anything is
// touched.
QCoro::Task<> GazeboStore::runLoad(quint64 generation)
{
    QPointer self(this);
    const auto token = m_accessToken();
    if (!token)
        co_return;
    const QList<Gazebo> list = co_await m_api.list(*token);
    if (!self || !isCurrent(generation))
        co_return;
    const QList<Gazebo> kept = persistentOnly(list);
    // Taken while the old gazebos are still held, but announced further down, once the snapshot is
    // written.
    const QStringList vanished = vanishedIds(kept);
    replaceGazebos(kept);
    // Event ids, cursor and sequence belong to the replaced list. They start empty, matching the
    // catch-up below, which begins without a cursor.
    m_seenEventIds.clear();
    m_nextCursor.reset();
    m_lastSequence.reset();
    m_cursorSequence.reset();
    m_isLoaded = true;

    // `propagate` is true so that a failed write fails the load. Without a cache the write ends at
    // once and the load goes on.
    const SharedTask<> written = enqueueWrite(
        [kept](GazeboCache &cache) { return cache.replaceSnapshot(kept); }, generation, true);
    try {
        co_await written;
    } catch (...) {
        // The list stays in memory, but the store no longer counts as loaded. A newer generation
        // keeps its own flag.
        if (self && isCurrent(generation))
            m_isLoaded = false;
        throw;
    }
    if (!self || !isCurrent(generation))
        co_return;
    announceVanished(vanished);
    m_resetCount = 0;
    const SharedTask<> caughtUp = catchUp(std::nullopt, generation);
    co_await caughtUp;
}

// --- clear and dispose ---------------------------------------------------------------------

void GazeboStore::stopRunningWork()
{
    m_fence.begin(); // every running load, recovery and write is stale from here
    cancelRetry();
    // Letting go of the tasks does not cancel them; they stop by themselves at their next check of
    // the fence. The empty write chain lets later writes start without waiting for stale ones.
    m_catchUp = SharedTask<>();
    m_catchUpGeneration.reset();
    ++m_catchUpSerial;
    m_pendingWakeup = false;
    m_writeChain = SharedTask<>();
    m_eventBuffer.clear();
    m_presenceBuffer.clear();
    m_presenceRecovering = false;
    m_resetRequired = false;
    m_overflowVersion = 0;
}

void GazeboStore::clear()
{
    if (m_disposed)
        return;
    // Raised before the signal, so a summary requested by a handler during the emission already
    // belongs to the new clear generation and is not refused.
    ++m_clearGeneration;
    emit summaryUpdate(std::nullopt);
    stopRunningWork();
    m_gazebos.clear();
    m_seenEventIds.clear();
    m_nextCursor.reset();
    m_lastSequence.reset();
    m_cursorSequence.reset();
    // Unlike most changes of presence this does not notify; the one notify at the end tells
    // listeners once every field has been reset.
    m_activity.clear();
    m_recoveryState = GazeboRecoveryState::idle;
    m_retryAttempts = 0;
    m_resetCount = 0;
    m_recoveryAttempts = 0;
    m_recoveryStartedAt.reset();
    m_telemetryGeneration.reset();
    m_isLoading = false;
    m_isLoaded = false;
    m_error.reset();
    // The cache and its account key are left as they are: this empties the memory, not the stored
    // data.
    notify();
}

void GazeboStore::dispose()
{
    if (m_disposed)
        return;
    // Set first, since isCurrent, notify and report all look at it and from here on refuse. The
    // gazebos are not cleared and can still be read.
    m_disposed = true;
    stopRunningWork();
    m_recoveryState = GazeboRecoveryState::disposed;
    // Realtime, status and lifecycle subscriptions end here; forced exits and summary updates
    // are never emitted again.
    m_subscriptions.clear();
}

void GazeboStore::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (m_disposed || state != AppLifecycleState::Resumed)
        return;
    // Summaries may have changed while the app was in the background, so the empty reference makes
    // each subscriber run its handler.
    emit summaryUpdate(std::nullopt);
    requestRecovery(QStringLiteral("app foregrounded"));
}

void GazeboStore::sessionRenewed()
{
    requestRecovery(QStringLiteral("session renewed"));
}

// --- commands ------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> GazeboStore::runCommand(CommandBody body)
{
    // Taken before sending, so a reply that comes after a load or clear counts as a success but is
    // not applied to the newer state.
    const quint64 generation = m_fence.current();
    const auto token = m_accessToken();
    if (!token)
        co_return gazebo_texts::kSessionExpired;
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await body(*token, generation);
        co_return std::nullopt;
    } catch (const std::logic_error &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // Revalidation does not depend on the generation: an invalid session matters even when the
    // state has moved on. It needs the store to be alive, while the text below does not.
    if (self && gazebo_failures::isSessionInvalid(failure))
        m_revalidate();
    co_return gazebo_failures::isSessionInvalid(failure) ? gazebo_texts::kSessionExpired
                                                         : gazebo_failures::userText(failure);
}

QCoro::Task<> GazeboStore::storeCommandReply(QCoro::Task<Gazebo> sent, quint64 generation)
{
    QPointer self(this);
    const Gazebo gazebo = co_await sent;
    if (!self || !isCurrent(generation))
        co_return; // success, nothing applied
    // A gazebo of another kind is not listed: the command still succeeded.
    if (gazebo.kind != GazeboKind::persistent)
        co_return;
    // Memory is updated at once and the cache write is not waited for, so a failed write does not
    // turn an accepted command into an error.
    m_gazebos.insert(gazebo.id, gazebo);
    enqueueWrite(
        [gazebo](GazeboCache &cache) {
            return cache.apply(GazeboCacheChange{.upserted = {gazebo}});
        },
        generation);
    notify();
}

QCoro::Task<std::optional<QString>> GazeboStore::create(Json body)
{
    // The API call is made inside the lambda, so nothing is sent when runCommand finds no token.
    return runCommand([this, body](QString token, quint64 generation) {
        return storeCommandReply(m_api.create(body, token), generation);
    });
}

QCoro::Task<std::optional<QString>> GazeboStore::update(QString gazeboId, Json body)
{
    return runCommand([this, gazeboId, body](QString token, quint64 generation) {
        return storeCommandReply(m_api.update(gazeboId, body, token), generation);
    });
}

QCoro::Task<std::optional<QString>> GazeboStore::updateManagedGroup(QString chatId, Json body)
{
    return runCommand([this, chatId, body](QString token, quint64 generation) {
        return storeCommandReply(m_api.updateManagedGroup(chatId, body, token), generation);
    });
}

QCoro::Task<std::optional<QString>> GazeboStore::deleteGazebo(QString gazeboId, QString commandId)
{
    return runCommand([this, gazeboId, commandId](QString token, quint64 generation) {
        return removeDeleted(m_api.deleteGazebo(commandId, gazeboId, token), gazeboId, generation);
    });
}

// Waits for the server before removing anything, so a refused delete leaves the gazebo in the list
// and its exception goes to runCommand.
QCoro::Task<> GazeboStore::removeDeleted(QCoro::Task<> sent, QString gazeboId, quint64 generation)
{
    QPointer self(this);
    co_await sent;
    if (!self || !isCurrent(generation))
        co_return;
    // The server's list event announces the exit; a delete does not.
    m_gazebos.remove(gazeboId);
    // removeGazebo does not notify by itself; the notify after the write covers both the list and
    // the presence.
    m_activity.removeGazebo(gazeboId);
    const SharedTask<> written = enqueueWrite(
        [gazeboId](GazeboCache &cache) {
            return cache.apply(GazeboCacheChange{.removed = {gazeboId}});
        },
        generation);
    co_await written;
    // A load or clear during the write sends its own notification, so an overtaken delete stays
    // quiet.
    if (self && isCurrent(generation))
        notify();
}

// --- recordings ----------------------------------------------------------------------------

QCoro::Task<GazeboRecordingSessionPage>
GazeboStore::recordingSessions(QString gazeboId, std::optional<QString> cursor)
{
    // The recording queries throw where the commands return a text. Being coroutines, they hand
    // the exception to whoever awaits the task.
    const auto token = m_accessToken();
    if (!token)
        throw GazebosSessionInvalidException();
    co_return co_await m_api.recordingSessions(cursor, gazeboId, *token);
}

QCoro::Task<std::optional<Json>> GazeboStore::recordingSummary(QString gazeboId,
                                                               QString sessionId)
{
    const auto token = m_accessToken();
    if (!token)
        throw GazebosSessionInvalidException();
    // Compared instead of the fence because a load begins a new fence generation but leaves this
    // counter alone: a summary survives a reload, but not a clear.
    const quint64 clearGeneration = m_clearGeneration;
    QPointer self(this);
    std::optional<Json> summary = co_await m_api.recordingSummary(gazeboId, sessionId, *token);
    // A reply that outlived its state is refused with an exception, so it cannot be mistaken for
    // an empty summary. An API failure leaves at the co_await and does not get here.
    if (!self || m_disposed || m_clearGeneration != clearGeneration)
        throw GazebosStoreClearedException();
    co_return summary;
}

QCoro::Task<GazeboRecordingExperience> GazeboStore::recordingExperience(QString gazeboId,
                                                                        QString sessionId)
{
    const auto token = m_accessToken();
    if (!token)
        throw GazebosSessionInvalidException();
    // No member of the store is read after the wait, so no QPointer is needed.
    co_return co_await m_api.recordingExperience(gazeboId, sessionId, *token);
}

QCoro::Task<QUrl> GazeboStore::recordingReplayUrl(QString gazeboId, QString sessionId)
{
    const auto token = m_accessToken();
    if (!token)
        throw GazebosSessionInvalidException();
    co_return co_await m_api.recordingReplayUrl(gazeboId, sessionId, *token);
}

QCoro::Task<> GazeboStore::prewarm()
{
    co_await m_api.prewarm();
}

// --- presence of the local user ------------------------------------------------------------

void GazeboStore::markLocalParticipantJoined(const QString &gazeboId, const QString &userId,
                                             const std::optional<QString> &displayName)
{
    // Uses the injected clock for the join time. The reducer's callback leads to notify, so
    // listeners hear of it before this returns.
    m_activity.markLocalParticipantJoined(gazeboId, userId, displayName, m_clock.now());
}

void GazeboStore::markLocalParticipantLeft(const QString &gazeboId, const QString &userId)
{
    // Listeners are told only if the user was shown in this gazebo; a repeated leave changes
    // nothing.
    m_activity.markLocalParticipantLeft(gazeboId, userId);
}

} // namespace quillora

#include "moc_gazebo_store.cpp"
