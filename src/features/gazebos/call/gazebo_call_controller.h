#pragma once
// The one call of the application.
//
// The controller shows a gazebo in the call pane (`select`), joins and leaves its media room,
// follows reconnection, and carries the microphone, the audio route, the audio devices, audio
// playback and the screen share of the call. The root makes one for the life of the application;
// the home screen, the call screens, the invitation controller, the recording controller and
// the forced-exit binding read it and call it.
//
// Phases: idle -> joining -> connected <-> reconnecting; joining -> failed (the gazebo is kept
// for `retry`); any running phase -> leaving -> idle. At most one join and one leave run at a
// time; a second `join` or leave returns the running one.
//
// What the home screen reads of it is the GazeboCallControl interface: the pending gazebo is the
// selected one, the current gazebo the call's, and the intent generation moves with every
// selection change and every join that starts (also one the invitation controller or a retry
// starts directly), so a hand-off that waited on a question notices any of them.
//
// Everything runs on the UI thread with many waits between which other calls interleave. After
// every wait the step repeats the test that fits and stops quietly when it fails: the join's
// fence generation (every leave begins a new one, so a join in flight drops its later steps and
// tears down the room it made), the room's identity (events and results of an old room are
// ignored), the selection generation (a newer selection wins), an intent token (a newer
// microphone, route or device change wins) and the screen-share attempt number.
//
// Every time limit runs on the Clock through withTimeout, which lets the bounded task run on.
// Diagnostic lines ("event=... outcome=...") go to an optional sink, a turn later and only
// while their join is current; without a sink they are discarded.
//
// The implementation is split by concern: gazebo_call_controller.cpp (state, selection,
// participants, dispose), gazebo_call_join.cpp, gazebo_call_leave.cpp (leave, media events,
// reconnection, the foreground service), gazebo_call_audio.cpp (microphone, route, devices,
// playback) and gazebo_call_screen_share.cpp.

#include "core/async/operation_fence.h"
#include "core/async/shared_task.h"
#include "core/time/clock.h"
#include "features/gazebos/call/gazebo_audio_device.h"
#include "features/gazebos/call/gazebo_audio_level.h"
#include "features/gazebos/call/gazebo_audio_route.h"
#include "features/gazebos/call/gazebo_call_control.h"
#include "features/gazebos/call/gazebo_call_foreground_service.h"
#include "features/gazebos/call/gazebo_call_participant.h"
#include "features/gazebos/call/gazebo_call_phase.h"
#include "features/gazebos/call/gazebo_invitation_admission.h"
#include "features/gazebos/call/gazebo_leave_reason.h"
#include "features/gazebos/call/gazebo_media_event.h"
#include "features/gazebos/call/gazebo_media_room.h"
#include "features/gazebos/call/gazebo_screen_share.h"
#include "features/gazebos/call/latest_intent_executor.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/domain/gazebo_ticket.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillora {

class AudioDeviceManager;
class ScreenShareManager;

class GazeboCallController : public GazeboCallControl {
    Q_OBJECT
    Q_MOC_INCLUDE("features/gazebos/call/audio_device_manager.h")
    Q_MOC_INCLUDE("features/gazebos/call/screen_share_manager.h")
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(bool running READ isRunning NOTIFY changed)
    Q_PROPERTY(QString gazeboId READ gazeboId NOTIFY changed)
    Q_PROPERTY(QString gazeboTitle READ gazeboTitle NOTIFY changed)
    Q_PROPERTY(QString selectedGazeboId READ selectedGazeboId NOTIFY changed)
    Q_PROPERTY(QString selectedGazeboTitle READ selectedGazeboTitle NOTIFY changed)
    Q_PROPERTY(qint64 selectionGeneration READ selectionGeneration NOTIFY changed)
    Q_PROPERTY(QVariantList participants READ participantRows NOTIFY changed)
    Q_PROPERTY(bool microphonePreferenceEnabled READ microphonePreferenceEnabled NOTIFY changed)
    Q_PROPERTY(bool microphoneEnabled READ microphoneEnabled NOTIFY changed)
    Q_PROPERTY(bool microphoneBusy READ microphoneBusy NOTIFY changed)
    Q_PROPERTY(bool microphonePermissionDenied READ microphonePermissionDenied NOTIFY changed)
    Q_PROPERTY(bool microphoneUnavailable READ microphoneUnavailable NOTIFY changed)
    Q_PROPERTY(bool audioPlaybackBlocked READ audioPlaybackBlocked NOTIFY changed)
    Q_PROPERTY(quillora::GazeboAudioLevel *audioLevel READ audioLevel CONSTANT)
    Q_PROPERTY(QString audioRoute READ audioRouteName NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QString terminalMessage READ terminalMessageText NOTIFY changed)
    Q_PROPERTY(bool screenSharing READ screenSharing NOTIFY changed)
    Q_PROPERTY(bool screenShareBusy READ screenShareBusy NOTIFY changed)
    Q_PROPERTY(bool hasScreenShare READ hasScreenShare NOTIFY changed)
    Q_PROPERTY(quillora::AudioDeviceManager *audioDeviceManager READ audioDeviceManagerObject CONSTANT)
    Q_PROPERTY(quillora::ScreenShareManager *screenShareManager READ screenShareManagerObject CONSTANT)
public:
    using FetchTicket = std::function<QCoro::Task<GazeboTicket>(QString gazeboId)>;
    using SendLeave = std::function<QCoro::Task<>(QString gazeboId)>;
    using LocalLeft = std::function<void(const QString &gazeboId)>;
    using RequestPermission = std::function<QCoro::Task<bool>()>;
    using DiagnosticSink = std::function<void(const QString &line)>;

    static constexpr Duration kTicketLimit = std::chrono::seconds(15);
    static constexpr Duration kTicketFreshness = std::chrono::seconds(5);
    static constexpr Duration kPrewarmLimit = std::chrono::seconds(5);
    static constexpr Duration kForegroundPrepareLimit = std::chrono::seconds(8);
    static constexpr Duration kConnectLimit = std::chrono::seconds(20);
    static constexpr Duration kQuickRejoinDelay = std::chrono::milliseconds(350);
    static constexpr Duration kQuickRejoinWindow = std::chrono::seconds(10);
    static constexpr Duration kLeaveStepLimit = std::chrono::seconds(3);
    static constexpr Duration kReconnectWatchdog = std::chrono::seconds(30);
    static constexpr Duration kMicrophoneLimit = std::chrono::seconds(5);
    static constexpr Duration kDeviceLimit = std::chrono::seconds(5);
    static constexpr Duration kScreenShareSwitchLimit = std::chrono::seconds(15);
    static constexpr Duration kScreenSharePublicationLimit = std::chrono::seconds(15);

    // Every reference must outlive the controller; the room teardown of a leave that goes on
    // after `dispose` uses only the clock and the rooms.
    GazeboCallController(AudioDeviceManager &audioDeviceManager, FetchTicket fetchTicket,
                         GazeboCallForegroundService &foregroundService, SendLeave sendLeave,
                         LocalLeft onLocalLeft, RequestPermission requestMicrophonePermission,
                         GazeboMediaRoomFactory &roomFactory,
                         ScreenShareManager &screenShareManager, Clock &clock,
                         DiagnosticSink diagnostic = {}, QObject *parent = nullptr);
    ~GazeboCallController() override;

    // --- state
    GazeboCallPhase phase() const override { return m_phase; }
    QString phaseName() const { return toName(m_phase); }
    bool isRunning() const { return quillora::isRunning(m_phase); }
    const std::optional<Gazebo> &gazebo() const { return m_gazebo; }
    const std::optional<Gazebo> &selectedGazebo() const { return m_selectedGazebo; }
    qint64 selectionGeneration() const { return m_selectionGeneration; }
    // Computed on every read: the room's rows, the presence rows of another selected gazebo, or
    // the presence rows with each person's live row in their place and the people only in the
    // room after them.
    QList<GazeboCallParticipant> participants() const;
    bool microphonePreferenceEnabled() const { return m_microphonePreferenceEnabled; }
    bool microphoneEnabled() const { return m_microphoneEnabled; }
    bool microphoneBusy() const { return m_microphoneBusy; }
    bool microphonePermissionDenied() const { return m_microphonePermissionDenied; }
    bool microphoneUnavailable() const { return m_microphoneUnavailable; }
    bool audioPlaybackBlocked() const { return m_audioPlaybackBlocked; }
    GazeboAudioLevel *audioLevel() const { return m_audioLevel; }
    GazeboAudioRoute audioRoute() const { return m_audioRoute; }
    const std::optional<QString> &error() const { return m_error; }
    std::optional<QString> terminalMessage() const override { return m_terminalMessage; }
    const std::optional<Instant> &connectedAt() const { return m_connectedAt; }
    // now - connectedAt, never negative; none before the first connection of the call.
    std::optional<Duration> connectedDuration() const;
    bool screenSharing() const;
    std::optional<GazeboScreenShare> screenShare() const;
    bool screenShareBusy() const;
    AudioDeviceManager &audioDeviceManager() const { return m_audioDeviceManager; }
    ScreenShareManager &screenShareManager() const { return m_screenShareManager; }
    bool isDisposed() const { return m_disposed; }

    // --- what the home screen reads
    std::optional<Gazebo> currentGazebo() const override { return m_gazebo; }
    std::optional<Gazebo> pendingGazebo() const override { return m_selectedGazebo; }
    // Both counters only grow, so their sum moves whenever either does.
    quint64 intentGeneration() const override
    {
        return quint64(m_selectionGeneration) + m_joiningId;
    }

    // --- selection and joining
    QCoro::Task<> select(Gazebo gazebo, QList<GazeboCallParticipant> participants) override;
    QCoro::Task<> switchTo(Gazebo gazebo,
                           QList<GazeboCallParticipant> optimisticParticipants = {}) override;
    QCoro::Task<> joinSelected();
    QCoro::Task<> join(Gazebo gazebo, bool microphoneEnabled);
    QCoro::Task<> retry();
    void clearSelection();
    void updatePresenceParticipants(const QString &gazeboId,
                                    QList<GazeboCallParticipant> participants);
    // The signed-in person's name as the workspace knows it (own profile, else the session):
    // their own room row shows it rather than the name the media server's token carries, which
    // another server may have filled with an account id. Empty keeps the room's name.
    void setLocalDisplayName(const QString &name);
    void stageInvitationTicket(GazeboInvitationAdmission admission);
    void clearInvitationAdmissions();

    // --- leaving
    QCoro::Task<> leave(GazeboLeaveReason reason = GazeboLeaveReason::explicit_);
    QCoro::Task<> leaveKeepingSelection();
    QCoro::Task<> forceLeaveForGazebo(QString gazeboId, GazeboLeaveReason reason);

    // --- audio
    QCoro::Task<> setMicrophoneEnabled(bool enabled);
    QCoro::Task<> setMicrophonePreferenceEnabled(bool enabled);
    QCoro::Task<> setAudioRoute(GazeboAudioRoute route);
    QCoro::Task<std::optional<GazeboAudioDevices>> audioDevices();
    QCoro::Task<bool> setAudioInputDevice(GazeboAudioDevice device);
    QCoro::Task<bool> setAudioOutputDevice(GazeboAudioDevice device);
    QCoro::Task<> enableAudioPlayback();
    // The loudness of the call's sound, 0 to 1 (1 until changed): kept by the controller and
    // handed to every room it makes, so it holds across reconnections and calls.
    double outputVolume() const { return m_outputVolume; }
    void setOutputVolume(double volume);
    // One row per device label (else id), in the order of first appearance; a real device wins
    // over a "default"/"communications" alias of it, and the selected device over another real
    // one of the same label.
    static QList<GazeboAudioDevice> uniqueAudioDevices(const QList<GazeboAudioDevice> &devices,
                                                       const std::optional<QString> &selectedId);
    // The selected id as it stands in the unique list, or the unique row of the same label, or
    // the only row, or none.
    static std::optional<QString>
    resolveSelectedAudioDeviceId(const QList<GazeboAudioDevice> &devices,
                                 const QList<GazeboAudioDevice> &uniqueDevices,
                                 const std::optional<QString> &selectedId);

    // --- screen share; true when the change was applied
    QCoro::Task<bool> setScreenShareEnabled(bool enabled,
                                            std::optional<QString> sourceId = std::nullopt);

    // Starts the leave of a running call (reason disposed) and goes quiet: nobody is notified
    // any more. The leave still completes the teardown.
    void dispose();
    // Completes once the leave under way, if any, has ended (the one `dispose` starts too); at
    // once when none runs. Whoever owns what the rooms run on waits for it before letting go.
    QCoro::Task<> leaveSettled();

    // --- for QML
    QString gazeboId() const { return m_gazebo ? m_gazebo->id : QString(); }
    QString gazeboTitle() const { return m_gazebo ? m_gazebo->title : QString(); }
    QString selectedGazeboId() const { return m_selectedGazebo ? m_selectedGazebo->id : QString(); }
    QString selectedGazeboTitle() const
    {
        return m_selectedGazebo ? m_selectedGazebo->title : QString();
    }
    QVariantList participantRows() const;
    QString audioRouteName() const { return toName(m_audioRoute); }
    QString errorText() const { return m_error.value_or(QString()); }
    QString terminalMessageText() const { return m_terminalMessage.value_or(QString()); }
    bool hasScreenShare() const { return screenShare().has_value(); }
    AudioDeviceManager *audioDeviceManagerObject() const { return &m_audioDeviceManager; }
    ScreenShareManager *screenShareManagerObject() const { return &m_screenShareManager; }

private:
    // --- state (gazebo_call_controller.cpp)
    void notify();
    void setPhase(GazeboCallPhase phase);
    bool isJoinCurrent(quint64 generation) const;
    bool isRoomCurrent(const GazeboMediaRoom *room, quint64 generation) const;
    const std::optional<Gazebo> &shownGazebo() const;
    // The room's rows, the local one named with `m_localDisplayName` when there is one.
    void adoptRoomParticipants(QList<GazeboCallParticipant> rows);
    void report(const QString &line, std::optional<quint64> generation = std::nullopt);

    // --- join (gazebo_call_join.cpp)
    QCoro::Task<> runJoin(Gazebo gazebo, bool microphoneEnabled, quint64 generation, quint64 id);
    QCoro::Task<> connectFreshTicket(Gazebo gazebo, bool microphoneEnabled, quint64 generation,
                                     bool refetched, std::optional<bool> permissionGranted);
    QCoro::Task<GazeboTicket> ticketForJoin(QString gazeboId);
    bool quickRejoinAllowed(const std::exception_ptr &failure, quint64 generation) const;
    void prewarm(std::shared_ptr<GazeboMediaRoom> room, QString url, QString token,
                 quint64 generation);
    QCoro::Task<> startForegroundService(quint64 generation);
    QCoro::Task<> stopPreparedCall(QString gazeboId, QString nonce, qint64 callGeneration);
    QCoro::Task<> clearPreparedCallIdentity(QString nonce, qint64 callGeneration);

    // --- leave, events, reconnection (gazebo_call_leave.cpp)
    QCoro::Task<> startLeave(GazeboLeaveReason reason, bool dropSelection);
    QCoro::Task<> runLeave(GazeboLeaveReason reason, quint64 id);
    // Lets go of the current room and tears it down.
    QCoro::Task<> tearDownCurrentRoom();
    // Lets go of `room` when it is the current one, and tears it down.
    QCoro::Task<> tearDownRoom(std::shared_ptr<GazeboMediaRoom> room);
    // At most once per room: the screen share off (alongside), unpublish, disconnect, dispose,
    // each bounded; failures are ignored.
    QCoro::Task<> disposeRoom(std::shared_ptr<GazeboMediaRoom> room);
    void onEvent(const GazeboMediaEvent &event, quint64 generation);
    void startReconnectWatchdog(quint64 generation);
    void updateForegroundService();
    QCoro::Task<> onForegroundAction(QString gazeboId, QString sessionNonce, qint64 generation,
                                     GazeboForegroundCallAction action,
                                     std::optional<bool> microphoneEnabled);

    // --- audio (gazebo_call_audio.cpp)
    QCoro::Task<> applyMicrophoneEnabled(bool enabled, quint64 generation,
                                         LatestIntentToken token,
                                         std::shared_ptr<GazeboMediaRoom> room);
    enum class DeviceKind { input, output };
    QCoro::Task<bool> switchDevice(DeviceKind kind, GazeboAudioDevice device);

    // --- screen share (gazebo_call_screen_share.cpp)
    QCoro::Task<bool> runScreenShareAttempt(bool enabled, std::optional<QString> sourceId,
                                            quint64 pendingId);
    bool isAttemptCurrent(quint64 attempt, const GazeboMediaRoom *room, quint64 generation) const;
    void finishScreenShareAttempt(quint64 attempt, GazeboMediaRoom &room, quint64 generation,
                                  std::optional<QString> error = std::nullopt);
    void armScreenSharePendingTimeout(quint64 attempt, std::shared_ptr<GazeboMediaRoom> room,
                                      quint64 generation);
    void reconcileScreenShare(GazeboMediaRoom &room);
    void resetScreenShareFlags();

    AudioDeviceManager &m_audioDeviceManager;
    FetchTicket m_fetchTicket;
    GazeboCallForegroundService &m_foregroundService;
    SendLeave m_sendLeave;
    LocalLeft m_onLocalLeft;
    RequestPermission m_requestMicrophonePermission;
    GazeboMediaRoomFactory &m_roomFactory;
    ScreenShareManager &m_screenShareManager;
    Clock &m_clock;
    DiagnosticSink m_diagnostic;

    GazeboCallPhase m_phase = GazeboCallPhase::idle;
    std::optional<Gazebo> m_gazebo;
    std::optional<Gazebo> m_selectedGazebo;
    qint64 m_selectionGeneration = 0;
    QList<GazeboCallParticipant> m_roomParticipants;
    QString m_localDisplayName;
    std::optional<QList<GazeboCallParticipant>> m_optimisticParticipants;
    bool m_microphonePreferenceEnabled = true;
    double m_outputVolume = 1.0;
    bool m_microphoneEnabled = false;
    bool m_microphoneBusy = false;
    bool m_microphonePermissionDenied = false;
    bool m_microphoneUnavailable = false;
    bool m_audioPlaybackBlocked = false;
    GazeboAudioLevel *m_audioLevel;
    GazeboAudioRoute m_audioRoute = GazeboAudioRoute::automatic;
    std::optional<QString> m_error;
    std::optional<QString> m_terminalMessage;
    std::optional<Instant> m_connectedAt;

    std::shared_ptr<GazeboMediaRoom> m_room;
    OperationFence m_fence;
    std::optional<SharedTask<>> m_joining;
    quint64 m_joiningId = 0;
    std::optional<SharedTask<>> m_leaving;
    quint64 m_leavingId = 0;
    std::optional<QString> m_sessionNonce;
    std::optional<qint64> m_callGeneration;
    LatestIntentExecutor m_microphoneIntents;
    LatestIntentExecutor m_routeIntents;
    LatestIntentExecutor m_deviceIntents;

    quint64 m_screenShareAttempt = 0;
    bool m_screenShareWanted = false;
    bool m_screenShareConfirmed = false;
    bool m_screenShareChanging = false;
    std::optional<SharedTask<bool>> m_pendingScreenShareStart;
    quint64 m_pendingScreenShareStartId = 0;
    Timer m_screenSharePendingTimer;

    QHash<QString, std::shared_ptr<GazeboInvitationAdmission>> m_invitationAdmissions;
    // Rooms whose teardown has begun.
    std::vector<std::weak_ptr<GazeboMediaRoom>> m_tornDownRooms;

    std::optional<Instant> m_joinStartedAt;
    std::optional<Instant> m_reconnectStartedAt;
    std::optional<Instant> m_lastExplicitLeaveAt;
    Timer m_reconnectWatchdog;
    bool m_disposed = false;
};

} // namespace quillora
