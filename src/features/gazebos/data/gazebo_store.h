#pragma once
// The workspace's persistent gazebos with who is in each of them, kept live.
//
// The list loads from the server (or hydrates from the per-account cache) and then follows the
// realtime connection. List events carry a per-account sequence and are applied strictly in
// order, only while the store is live; before that they wait in a bounded buffer, and a hole in
// the sequence starts a recovery: a presence snapshot, then the change feed from the last
// cursor, each page checked and written to the cache with its cursor. A feed that cannot serve
// the cursor makes the store reload the whole list. Failures are retried with jittered,
// doubling delays, at most five times. Gazebos that leave the list are announced on
// `forcedExit`, so a call in them ends.
//
// Everything runs on the UI thread; every step that resumes after an await first checks that
// the store is still at the generation it started with (a load, a clear or a dispose begins a
// new one). Cache writes go through one serial chain, so they commit in the order the changes
// were made.
//
// The implementation is split by concern: gazebo_store.cpp (state, load, cache, commands),
// gazebo_store_events.cpp (live events, ordering gate, buffers) and gazebo_store_recovery.cpp
// (recovery cycle, retries, forced exits).

#include "core/async/operation_fence.h"
#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "core/json/json.h"
#include "core/platform/app_lifecycle.h"
#include "core/time/clock.h"
#include "core/util/ordered_map.h"
#include "core/util/ordered_set.h"
#include "features/gazebos/data/gazebo_presence_reducer.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/domain/gazebo_activity_hint.h"
#include "features/gazebos/domain/gazebo_forced_exit.h"
#include "features/gazebos/domain/gazebo_recording_experience.h"
#include "features/gazebos/domain/gazebo_recording_session.h"
#include "features/gazebos/domain/gazebo_recovery_state.h"
#include "features/gazebos/domain/gazebo_sync_page.h"
#include "features/realtime/domain/socket_event.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class GazeboCache;
class GazebosApi;
class RealtimeConnection;

// A recording session whose summary may have changed.
struct GazeboSummaryRef {
    QString gazeboId;
    QString sessionId;
    bool operator==(const GazeboSummaryRef &) const = default;
};

class GazeboStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
public:
    using TextGetter = std::function<std::optional<QString>()>;
    // A uniformly drawn whole number from 0 to `maxInclusive`, both included.
    using RandomSource = std::function<qint64(qint64 maxInclusive)>;
    using DiagnosticSink = std::function<void(const QString &line)>;

    static constexpr int kBufferLimit = 256;
    static constexpr int kMaxResetsPerCycle = 2;
    static constexpr int kMaxRetryAttempts = 5;
    static constexpr Duration kRetryBaseDelay = std::chrono::milliseconds(500);
    static constexpr Duration kRetryDelayCap = std::chrono::seconds(30);

    // `accountId` and `workspaceId` answer the signed-in user's and active workspace's ids
    // while signed in; `revalidate` asks the sign-in owner to confirm the session when the
    // server refuses it; `accessToken` answers the current session token. `random` draws the
    // retry jitter. `lifecycle` (may be null) is observed for returns to the foreground.
    // Diagnostic lines go to `sink`, by default the debug console with "[gazebos] " before.
    GazeboStore(TextGetter accountId, TextGetter workspaceId, GazebosApi &api,
                std::function<void()> revalidate, RealtimeConnection &realtime,
                TextGetter accessToken, Clock &clock, RandomSource random,
                AppLifecycle *lifecycle, DiagnosticSink sink = {}, QObject *parent = nullptr);
    ~GazeboStore() override;

    // --- reading
    // All held gazebos, sorted by Gazebo::compare (a new list on every read).
    QList<Gazebo> gazebos() const;
    std::optional<Gazebo> gazebo(const QString &gazeboId) const;
    bool isLoading() const { return m_isLoading; }
    bool isLoaded() const { return m_isLoaded; }
    // The person's text of the last failed load or recovery.
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    // Who is in the gazebo, by joinedAt.
    QList<GazeboActivityHint> activityFor(const QString &gazeboId) const;
    GazeboRecoveryState recoveryState() const { return m_recoveryState; }
    bool isDisposed() const { return m_disposed; }

    // Calls `handler` (in `context`) each time the summary of that recording session may have
    // changed: for that session's summary events, and for every "anything may have changed"
    // (a return to the foreground, a reconnect, a clear).
    QMetaObject::Connection recordingSummaryUpdates(const QString &gazeboId,
                                                    const QString &sessionId, QObject *context,
                                                    std::function<void()> handler);

    // --- cache and loading
    // Attaches (or, with null, detaches) the per-account cache. The cache of another account
    // clears the store first and reloads it when it was loading or loaded; the same account's
    // cache receives the held gazebos.
    void useCache(std::shared_ptr<GazeboCache> cache);
    // Fills an empty store from the attached cache.
    QCoro::Task<> hydrate();
    // Full load from the server, then the catch-up. Nothing without a session.
    QCoro::Task<> load();
    void sessionRenewed();
    // Forgets everything (sign-out, leaving the workspace); the cache stays attached.
    void clear();
    void dispose();
    void didChangeAppLifecycleState(AppLifecycleState state);

    // --- commands: none on success, else the text to show
    QCoro::Task<std::optional<QString>> create(Json body);
    QCoro::Task<std::optional<QString>> update(QString gazeboId, Json body);
    QCoro::Task<std::optional<QString>> updateManagedGroup(QString chatId, Json body);
    QCoro::Task<std::optional<QString>> deleteGazebo(QString gazeboId, QString commandId);

    // --- recordings; without a session they raise GazebosSessionInvalidException
    QCoro::Task<GazeboRecordingSessionPage> recordingSessions(QString gazeboId,
                                                              std::optional<QString> cursor);
    // Raises GazebosStoreClearedException (a GazebosSessionInvalidException) when the store is
    // cleared or disposed while the request runs.
    QCoro::Task<std::optional<Json>> recordingSummary(QString gazeboId, QString sessionId);
    QCoro::Task<GazeboRecordingExperience> recordingExperience(QString gazeboId,
                                                               QString sessionId);
    QCoro::Task<QUrl> recordingReplayUrl(QString gazeboId, QString sessionId);

    QCoro::Task<> prewarm();

    // --- the local user's own presence, shown at once
    void markLocalParticipantJoined(const QString &gazeboId, const QString &userId,
                                    const std::optional<QString> &displayName);
    void markLocalParticipantLeft(const QString &gazeboId, const QString &userId);

signals:
    void changed();
    void forcedExit(const quillora::GazeboForcedExit &exit);
    // A session's summary may have changed; none: any summary may have.
    void summaryUpdate(const std::optional<quillora::GazeboSummaryRef> &session);

private:
    // What applying list events changed.
    struct Change {
        QList<Gazebo> upserted;
        QStringList removed;
        QStringList eventIds;
        void add(const Change &other);
    };
    using CacheWrite = std::function<QCoro::Task<>(GazeboCache &cache)>;

    // --- state, load, cache (gazebo_store.cpp)
    bool isCurrent(quint64 generation) const;
    void notify();
    void report(const QString &line);
    Gazebo::Diagnostics reporter();
    QList<Gazebo> persistentOnly(const QList<Gazebo> &gazebos);
    QStringList vanishedIds(const QList<Gazebo> &kept) const;
    void replaceGazebos(const QList<Gazebo> &gazebos);
    QCoro::Task<> runLoad(quint64 generation);
    // Makes every running step stale and forgets what it was doing (clear, dispose).
    void stopRunningWork();
    // Appends a write to the serial chain. With `propagate` the answer fails when the write
    // fails; otherwise the failure is reported and the answer completes.
    SharedTask<> enqueueWrite(CacheWrite write, quint64 generation, bool propagate = false);
    QCoro::Task<> runWrite(SharedTask<> previous, CacheWrite write, quint64 generation);
    QCoro::Task<> reportWriteFailure(SharedTask<> step);
    // Sends a command with the session token and applies its answer; none on success, else the
    // text to show.
    using CommandBody = std::function<QCoro::Task<>(QString token, quint64 generation)>;
    QCoro::Task<std::optional<QString>> runCommand(CommandBody body);
    QCoro::Task<> storeCommandReply(QCoro::Task<Gazebo> sent, quint64 generation);
    QCoro::Task<> removeDeleted(QCoro::Task<> sent, QString gazeboId, quint64 generation);

    // --- live events (gazebo_store_events.cpp)
    void onEvent(const SocketEvent &event);
    void handleEvent(const SocketEvent &event, quint64 generation);
    std::optional<Change> reduce(const SocketEvent &event);
    bool readyFor(const SocketEvent &event);
    void bufferEvent(const SocketEvent &event);
    void drainBuffer();
    bool canonicalScopeMatches(const SocketEvent &event) const;
    bool applyRecordingState(const SocketEvent &event);
    void bufferPresenceEvent(const SocketEvent &event);
    void drainPresenceBuffer();
    void onSummaryEvent(const SocketEvent &event);

    // --- recovery (gazebo_store_recovery.cpp)
    void requestRecovery(const QString &reason);
    void startRecoveryCycle(quint64 generation);
    bool catchUpRunningFor(quint64 generation) const;
    // The running catch-up of the generation, or a new one (`started` tells which).
    SharedTask<> catchUp(std::optional<QString> cursor, quint64 generation, bool *started = nullptr);
    QCoro::Task<> runCatchUp(std::optional<QString> cursor, quint64 generation, quint64 serial);
    QCoro::Task<> recover(std::optional<QString> cursor, quint64 generation,
                          bool handlingOverflow = false,
                          std::optional<quint64> overflowVersion = std::nullopt);
    QCoro::Task<> fetchPresenceSnapshot(QString token, quint64 generation);
    std::pair<Change, qint64> reduceRecoveryPage(const GazeboSyncPage &page, qint64 start);
    QCoro::Task<> resetAndReload(quint64 generation, bool handlingOverflow,
                                 std::optional<quint64> overflowVersion,
                                 std::optional<GazeboSyncPage> boundary = std::nullopt);
    // Runs a recovery step nobody awaits and sends its failure down the recovery-failure or
    // the session path.
    QCoro::Task<> superviseRecovery(SharedTask<> step, quint64 generation, QString operation);
    void scheduleRetry(quint64 generation);
    void cancelRetry();
    void recoveryFailed(const std::exception_ptr &failure, quint64 generation,
                        const QString &operation);
    void sessionInvalid(quint64 generation, const QString &operation);
    // The session path for a refused session (after asking the sign-in owner), the
    // recovery-failure path for anything else.
    void failRecovery(const std::exception_ptr &failure, quint64 generation,
                      const QString &operation);
    void setRecoveryState(GazeboRecoveryState state);
    void beginRecoveryTelemetry(quint64 generation);
    void onRealtimeStatus();
    // Held gazebos that a fresh list no longer has: their presence goes, their exit is sent.
    void announceVanished(const QStringList &gazeboIds);
    void emitForcedExit(const QString &gazeboId);

    // --- dependencies
    TextGetter m_accountId;
    TextGetter m_workspaceId;
    GazebosApi &m_api;
    std::function<void()> m_revalidate;
    RealtimeConnection &m_realtime;
    TextGetter m_accessToken;
    Clock &m_clock;
    RandomSource m_random;
    DiagnosticSink m_sink;

    // --- state
    std::shared_ptr<GazeboCache> m_cache;
    std::optional<QString> m_cacheAccountKey;
    OrderedMap<QString, Gazebo> m_gazebos;
    OrderedSet<QString> m_seenEventIds;
    Subscriptions m_subscriptions;
    std::optional<QString> m_nextCursor;
    bool m_isLoading = false;
    bool m_isLoaded = false;
    std::optional<QString> m_error;
    bool m_disposed = false;
    SharedTask<> m_catchUp;
    std::optional<quint64> m_catchUpGeneration; // set while a catch-up runs
    quint64 m_catchUpSerial = 0;
    SharedTask<> m_writeChain; // invalid: completed
    OperationFence m_fence;
    bool m_realtimeReady = false;
    GazeboRecoveryState m_recoveryState = GazeboRecoveryState::idle;
    std::optional<qint64> m_lastSequence;
    std::optional<qint64> m_cursorSequence;
    OrderedMap<QString, SocketEvent> m_eventBuffer;
    OrderedMap<QString, SocketEvent> m_presenceBuffer;
    bool m_presenceRecovering = false;
    bool m_resetRequired = false;
    quint64 m_overflowVersion = 0;
    bool m_pendingWakeup = false;
    Timer m_retryTimer;
    int m_retryAttempts = 0;
    int m_resetCount = 0;
    int m_recoveryAttempts = 0;
    std::optional<Instant> m_recoveryStartedAt;
    std::optional<quint64> m_telemetryGeneration;
    GazeboPresenceReducer m_activity;
    quint64 m_clearGeneration = 0;
};

} // namespace quillora

Q_DECLARE_METATYPE(quillora::GazeboSummaryRef)
