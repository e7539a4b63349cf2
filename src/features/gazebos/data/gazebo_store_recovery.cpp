// The recovery cycle of the gazebo store: triggers, the catch-up (presence snapshot, then the
// change feed page by page), resets that reload the whole list, jittered retries, the
// diagnostics of a recovery and the forced exits.

#include "core/async/spawn.h"
#include "features/gazebos/data/gazebo_cache.h"
#include "features/gazebos/data/gazebo_failures.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/data/gazebos_api.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/realtime/data/realtime_connection.h"

#include <algorithm>

namespace quillora {

namespace {

const QString kScopeViolated = QStringLiteral("Сервер нарушил область событий");
const QString kOrderViolated = QStringLiteral("Сервер нарушил порядок событий");
const QString kBoundaryViolated = QStringLiteral("Сервер нарушил границу восстановления");
const QString kRepeatedReset = QStringLiteral("Не удалось восстановить список звонков");

} // namespace

// --- triggers ------------------------------------------------------------------------------

void GazeboStore::onRealtimeStatus()
{
    if (m_disposed)
        return;
    const bool ready = m_realtime.status() == RealtimeStatus::Ready;
    const bool becameReady = ready && !m_realtimeReady;
    m_realtimeReady = ready;
    if (becameReady) {
        emit summaryUpdate(std::nullopt);
        setRecoveryState(GazeboRecoveryState::degraded);
        requestRecovery(QStringLiteral("realtime ready"));
    }
}

void GazeboStore::requestRecovery(const QString &reason)
{
    if (m_disposed || !m_accessToken())
        return;
    if (catchUpRunningFor(m_fence.current())) {
        cancelRetry();
        m_retryAttempts = 0;
        m_pendingWakeup = true;
        return;
    }
    report(QStringLiteral("Gazebo recovery requested: ") + reason);
    cancelRetry();
    m_retryAttempts = 0;
    startRecoveryCycle(m_fence.current());
}

void GazeboStore::startRecoveryCycle(quint64 generation)
{
    if (!isCurrent(generation))
        return;
    m_error.reset();
    m_resetCount = 0;
    if (m_resetRequired && m_isLoaded) {
        const SharedTask<> reset(resetAndReload(generation, true, m_overflowVersion));
        spawn(superviseRecovery(reset, generation, QStringLiteral("overflow reset")),
              "gazebo overflow reset");
    } else if (m_isLoaded) {
        bool started = false;
        const SharedTask<> running = catchUp(m_nextCursor, generation, &started);
        if (started) {
            spawn(superviseRecovery(running, generation, QStringLiteral("invalid cursor reset")),
                  "gazebo catch-up");
        }
    } else {
        spawn(load(), "gazebo load");
    }
}

QCoro::Task<> GazeboStore::superviseRecovery(SharedTask<> step, quint64 generation,
                                             QString operation)
{
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await step;
    } catch (const std::logic_error &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        failRecovery(failure, generation, operation);
}

void GazeboStore::failRecovery(const std::exception_ptr &failure, quint64 generation,
                               const QString &operation)
{
    if (!isCurrent(generation))
        return;
    if (gazebo_failures::isSessionInvalid(failure)) {
        m_revalidate();
        sessionInvalid(generation, operation);
    } else {
        recoveryFailed(failure, generation, operation);
    }
}

// --- catch-up ------------------------------------------------------------------------------

bool GazeboStore::catchUpRunningFor(quint64 generation) const
{
    return m_catchUpGeneration == generation;
}

SharedTask<> GazeboStore::catchUp(std::optional<QString> cursor, quint64 generation, bool *started)
{
    if (started)
        *started = false;
    if (catchUpRunningFor(generation))
        return m_catchUp;
    m_presenceRecovering = true;
    setRecoveryState(GazeboRecoveryState::syncing);
    const quint64 serial = ++m_catchUpSerial;
    m_catchUpGeneration = generation;
    // The bookkeeping at its end recognises it by its serial, even when it ends before it
    // is recorded here.
    m_catchUp = SharedTask<>(runCatchUp(std::move(cursor), generation, serial));
    if (started)
        *started = true;
    return m_catchUp;
}

QCoro::Task<> GazeboStore::runCatchUp(std::optional<QString> cursor, quint64 generation,
                                      quint64 serial)
{
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await recover(std::move(cursor), generation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && m_catchUpSerial == serial && m_catchUpGeneration) {
        m_catchUpGeneration.reset();
        if (m_pendingWakeup && isCurrent(generation)) {
            m_pendingWakeup = false;
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    if (isCurrent(generation))
                        requestRecovery(QStringLiteral("pending wakeup"));
                },
                Qt::QueuedConnection);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> GazeboStore::fetchPresenceSnapshot(QString token, quint64 generation)
{
    QPointer self(this);
    std::exception_ptr sessionFailure;
    try {
        const GazeboPresenceSnapshot snapshot = co_await m_api.presence(token);
        if (self && isCurrent(generation))
            m_activity.replaceSnapshot(snapshot.gazebos, snapshot.revision);
    } catch (const std::logic_error &) {
        throw;
    } catch (...) {
        if (gazebo_failures::isSessionInvalid(std::current_exception()))
            sessionFailure = std::current_exception();
        else if (self)
            report(QStringLiteral("event=presence_snapshot outcome=failed type=")
                   + gazebo_failures::typeName(std::current_exception()));
    }
    // Whatever happened, the participant events held meanwhile apply now.
    if (self && isCurrent(generation)) {
        m_presenceRecovering = false;
        drainPresenceBuffer();
    }
    if (sessionFailure)
        std::rethrow_exception(sessionFailure);
}

QCoro::Task<> GazeboStore::recover(std::optional<QString> cursor, quint64 generation,
                                   bool handlingOverflow, std::optional<quint64> overflowVersion)
{
    const auto token = m_accessToken();
    if (!token || !isCurrent(generation))
        co_return;
    beginRecoveryTelemetry(generation);
    if (!m_recoveryStartedAt)
        m_recoveryStartedAt = m_clock.now();
    ++m_recoveryAttempts;
    report(QStringLiteral("event=recovery outcome=attempt attempt=%1").arg(m_recoveryAttempts));

    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await fetchPresenceSnapshot(*token, generation);
        if (!self || !isCurrent(generation))
            co_return;

        std::optional<QString> pageCursor = cursor;
        for (;;) {
            if (m_disposed)
                co_return;
            const GazeboSyncPage page = co_await m_api.sync(pageCursor, *token);
            if (!self || !isCurrent(generation))
                co_return;
            if (page.resetRequired) {
                report(QStringLiteral("event=recovery_reset outcome=required reason=")
                       + page.resetReason.value_or(QStringLiteral("unknown")));
                if (++m_resetCount > kMaxResetsPerCycle)
                    throw GazebosApiException(kRepeatedReset,
                                              QStringLiteral("repeated_reset_required"));
                co_await resetAndReload(generation, handlingOverflow, overflowVersion, page);
                co_return;
            }
            // Applying a page only adds the ids of events not seen before, so taking them out
            // again undoes it; the list is small and copied whole.
            const OrderedMap<QString, Gazebo> heldGazebos = m_gazebos;
            const qint64 start = pageCursor ? m_cursorSequence.value_or(0) : 0;
            const Change change = reduceRecoveryPage(page, start).first;
            pageCursor = page.nextCursor;

            const SharedTask<> written = enqueueWrite(
                [change, cursor = page.nextCursor, sequence = page.sequence](GazeboCache &cache) {
                    return cache.apply(GazeboCacheChange{.upserted = change.upserted,
                                                         .removed = change.removed,
                                                         .eventIds = change.eventIds,
                                                         .cursor = cursor,
                                                         .sequence = sequence,
                                                         .saveCursor = true});
                },
                generation, true);
            try {
                co_await written;
            } catch (...) {
                // The page is not applied when it is not on disk; the exits sent stay sent.
                if (self && isCurrent(generation)) {
                    m_gazebos = heldGazebos;
                    for (const QString &id : change.eventIds)
                        m_seenEventIds.remove(id);
                }
                throw;
            }
            if (!self || !isCurrent(generation))
                co_return;
            m_nextCursor = pageCursor;
            m_lastSequence = page.sequence;
            m_cursorSequence = page.sequence;
            notify();
            if (!page.hasMore)
                break;
        }
        m_retryAttempts = 0;
        m_resetCount = 0;
        if (m_resetRequired && !handlingOverflow) {
            co_await resetAndReload(generation, true, m_overflowVersion);
            co_return;
        }
        setRecoveryState(GazeboRecoveryState::live);
        drainBuffer();
        if (handlingOverflow && overflowVersion == m_overflowVersion)
            m_resetRequired = false;
        co_return;
    } catch (const std::logic_error &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (!gazebo_failures::isSessionInvalid(failure)
        && gazebo_failures::codeOf(failure) == QLatin1String("invalid_cursor")) {
        if (++m_resetCount > kMaxResetsPerCycle) {
            recoveryFailed(failure, generation, QStringLiteral("invalid cursor reset"));
            co_return;
        }
        // This reset's own failure leaves the recovery to whoever awaits it.
        co_await resetAndReload(generation, handlingOverflow, overflowVersion);
        co_return;
    }
    failRecovery(failure, generation, QStringLiteral("sync"));
}

std::pair<GazeboStore::Change, qint64> GazeboStore::reduceRecoveryPage(const GazeboSyncPage &page,
                                                                       qint64 start)
{
    std::vector<SocketEvent> events;
    events.reserve(page.events.size());
    qint64 sequence = start;
    for (const Json &object : page.events) {
        const std::optional<SocketEvent> event = SocketEvent::tryFrom(object);
        if (!event)
            throw GazebosApiException(kOrderViolated);
        if (!canonicalScopeMatches(*event))
            throw GazebosApiException(kScopeViolated);
        if (event->sequence() != sequence + 1)
            throw GazebosApiException(kOrderViolated);
        sequence = *event->sequence();
        events.push_back(*event);
    }
    if (sequence != page.sequence)
        throw GazebosApiException(kBoundaryViolated);

    Change merged;
    for (const SocketEvent &event : events) {
        const std::optional<Change> change = reduce(event);
        if (!change)
            continue;
        merged.add(*change);
        if (event.type() == u"gazebo.list_item.removed") {
            const Json *gazeboId = findMember(event.data(), "gazeboId");
            emitForcedExit(toQString(gazeboId->get_ref<const std::string &>()));
        }
    }
    return {merged, sequence};
}

// --- reset ---------------------------------------------------------------------------------

QCoro::Task<> GazeboStore::resetAndReload(quint64 generation, bool handlingOverflow,
                                          std::optional<quint64> overflowVersion,
                                          std::optional<GazeboSyncPage> boundary)
{
    const auto token = m_accessToken();
    if (!isCurrent(generation) || !token)
        co_return;
    QPointer self(this);
    const QList<Gazebo> list = co_await m_api.list(*token);
    if (!self || !isCurrent(generation))
        co_return;
    const QList<Gazebo> kept = persistentOnly(list);
    const QStringList vanished = vanishedIds(kept);

    const OrderedMap<QString, Gazebo> heldGazebos = m_gazebos;
    const OrderedSet<QString> heldSeen = m_seenEventIds;
    const std::optional<QString> heldCursor = m_nextCursor;
    const std::optional<qint64> heldLast = m_lastSequence;
    const std::optional<qint64> heldCursorSequence = m_cursorSequence;

    replaceGazebos(kept);
    m_seenEventIds.clear();
    m_nextCursor = boundary ? std::optional<QString>(boundary->nextCursor) : std::nullopt;
    m_lastSequence = boundary ? std::optional<qint64>(boundary->sequence) : std::nullopt;
    m_cursorSequence = m_lastSequence;
    m_isLoaded = true;

    const std::optional<QString> cursor = m_nextCursor;
    const std::optional<qint64> sequence = m_cursorSequence;
    const bool saveBoundary = boundary.has_value();
    const SharedTask<> written = enqueueWrite(
        [kept, cursor, sequence, saveBoundary](GazeboCache &cache) {
            return cache.replaceSnapshot(kept, {}, cursor, sequence, saveBoundary);
        },
        generation, true);
    try {
        co_await written;
    } catch (...) {
        if (self && isCurrent(generation)) {
            m_gazebos = heldGazebos;
            m_seenEventIds = heldSeen;
            m_nextCursor = heldCursor;
            m_lastSequence = heldLast;
            m_cursorSequence = heldCursorSequence;
        }
        throw;
    }
    if (!self || !isCurrent(generation))
        co_return;
    announceVanished(vanished);
    if (!boundary) {
        co_await recover(std::nullopt, generation, handlingOverflow, overflowVersion);
        if (!self)
            co_return;
    } else {
        m_retryAttempts = 0;
        m_resetCount = 0;
        m_resetRequired = false;
        setRecoveryState(GazeboRecoveryState::live);
        drainBuffer();
    }
    if (isCurrent(generation)) {
        if (handlingOverflow && overflowVersion != m_overflowVersion) {
            setRecoveryState(GazeboRecoveryState::degraded);
            scheduleRetry(generation);
        }
        notify();
    }
}

// --- retries and failures ------------------------------------------------------------------

void GazeboStore::scheduleRetry(quint64 generation)
{
    using namespace std::chrono;
    if (!isCurrent(generation) || m_retryTimer.isActive())
        return;
    if (m_retryAttempts >= kMaxRetryAttempts) {
        setRecoveryState(GazeboRecoveryState::degraded);
        return;
    }
    const qint64 baseMillis = duration_cast<milliseconds>(kRetryBaseDelay).count();
    const qint64 capMillis = std::min<qint64>(baseMillis << std::min(m_retryAttempts, 20),
                                              duration_cast<milliseconds>(kRetryDelayCap).count());
    ++m_retryAttempts;
    const qint64 delay = capMillis > 0 ? std::clamp<qint64>(m_random(capMillis), 0, capMillis) : 0;
    setRecoveryState(GazeboRecoveryState::waitingToRetry);
    m_retryTimer = m_clock.singleShot(milliseconds(delay), this, [this, generation] {
        m_retryTimer = Timer();
        if (isCurrent(generation))
            startRecoveryCycle(generation);
    });
}

void GazeboStore::cancelRetry()
{
    m_retryTimer.cancel();
}

void GazeboStore::recoveryFailed(const std::exception_ptr &failure, quint64 generation,
                                 const QString &operation)
{
    if (!isCurrent(generation))
        return;
    m_error = gazebo_failures::userText(failure);
    setRecoveryState(GazeboRecoveryState::degraded);
    QString line = QStringLiteral("event=recovery outcome=failed operation=%1 failure=%2 type=%3")
                       .arg(operation, gazebo_failures::kind(failure),
                            gazebo_failures::typeName(failure));
    if (const auto code = gazebo_failures::reportedCode(failure))
        line += QStringLiteral(" code=") + *code;
    report(line);
    scheduleRetry(generation);
    notify();
}

void GazeboStore::sessionInvalid(quint64 generation, const QString &operation)
{
    if (!isCurrent(generation))
        return;
    m_error = gazebo_texts::kSessionExpired;
    setRecoveryState(GazeboRecoveryState::degraded);
    report(QStringLiteral("event=recovery outcome=stopped operation=%1 code=invalid_session")
               .arg(operation));
    notify();
}

// --- recovery state and its diagnostics ----------------------------------------------------

void GazeboStore::setRecoveryState(GazeboRecoveryState state)
{
    if (m_disposed || state == m_recoveryState)
        return;
    const GazeboRecoveryState previous = m_recoveryState;
    m_recoveryState = state;
    if (state == GazeboRecoveryState::degraded) {
        if (!m_recoveryStartedAt)
            m_recoveryStartedAt = m_clock.now();
        report(QStringLiteral("event=recovery state=degraded"));
    } else if (state == GazeboRecoveryState::live) {
        const qint64 elapsed =
            m_recoveryStartedAt
                ? std::max<qint64>(0, (m_clock.now() - *m_recoveryStartedAt).count() / 1000)
                : 0;
        report(QStringLiteral("event=recovery outcome=live elapsedMs=%1 attempts=%2 from=%3")
                   .arg(elapsed)
                   .arg(m_recoveryAttempts)
                   .arg(toName(previous)));
        m_recoveryStartedAt.reset();
        m_recoveryAttempts = 0;
        m_telemetryGeneration.reset();
    }
    notify();
}

void GazeboStore::beginRecoveryTelemetry(quint64 generation)
{
    if (m_telemetryGeneration == generation)
        return;
    m_telemetryGeneration = generation;
    m_recoveryStartedAt = m_clock.now();
    m_recoveryAttempts = 0;
}

void GazeboStore::announceVanished(const QStringList &gazeboIds)
{
    for (const QString &id : gazeboIds) {
        m_activity.removeGazebo(id);
        emitForcedExit(id);
    }
}

void GazeboStore::emitForcedExit(const QString &gazeboId)
{
    if (!m_disposed)
        emit forcedExit(GazeboForcedExit{gazeboId, GazeboForcedExitReason::accessRevoked});
}

} // namespace quillora
