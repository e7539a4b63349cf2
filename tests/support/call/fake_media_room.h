#pragma once
// A scripted GazeboMediaRoom for tests of the call controller.
//
// Every operation is recorded in `calls` (method name and arguments) and answered by its
// ScriptedCall: by default it succeeds a turn later; script a failure
// (`onConnect.fail(GazeboExpiredTicketAdmission())`), or a hang that the test ends later
// (`auto held = onSetMicrophoneEnabled.hold();` ... `held.complete()`), or one that never ends
// (`onDispose.hold()` and drop the completer: it then fails with BrokenPromiseException, so
// keep it to hang for good).
//
// On success the fake changes its state as a real room would, and emits `changed` with its
// rows where a real room does (microphone and screen share switches):
// - connect: connected; the local row appears when there are no rows yet;
// - setMicrophoneEnabled: the local row's `muted` follows;
// - setScreenShareEnabled(true): `localScreenSharing` and a local `screenShare` with a generated
//   video track, unless `publishScreenShareOnSuccess` is false (the publication never shows);
//   (false): no local share;
// - setAudioRoute / setAudioInputDevice / setAudioOutputDevice: route and selected ids;
// - stopAndUnpublish: retired, microphone off, share gone.
// The contract's refusals hold before the script is consulted: `connect` a second time or after
// `dispose`, and switching on after `stopAndUnpublish`, fail with GazeboMediaStateException.
//
// Events: `emitEvent` and the helpers below emit at once, unless the room is disposed (then
// they are dropped and counted in `droppedEvents`).

#include "features/gazebos/call/gazebo_media_room.h"
#include "scripted_call.h"

#include <QColor>
#include <QSize>

#include <functional>

namespace quillora::test {

class FakeMediaRoom final : public GazeboMediaRoom {
    Q_OBJECT
public:
    explicit FakeMediaRoom(QObject *parent = nullptr);

    // --- scripts (default: success a turn later) ---
    ScriptedCall<void> onPrepareConnection{"prepareConnection"};
    ScriptedCall<void> onConnect{"connect"};
    ScriptedCall<void> onDisconnect{"disconnect"};
    ScriptedCall<void> onDispose{"dispose"};
    ScriptedCall<void> onStartAudioPlayback{"startAudioPlayback"};
    ScriptedCall<void> onSetMicrophoneEnabled{"setMicrophoneEnabled"};
    ScriptedCall<void> onSetScreenShareEnabled{"setScreenShareEnabled"};
    ScriptedCall<bool> onRequestScreenShareAdmission{"requestScreenShareAdmission"}; // true
    ScriptedCall<void> onSetAudioRoute{"setAudioRoute"};
    ScriptedCall<GazeboAudioDevices> onAudioDevices{"audioDevices"}; // `devices`
    ScriptedCall<void> onSetAudioInputDevice{"setAudioInputDevice"};
    ScriptedCall<void> onSetAudioOutputDevice{"setAudioOutputDevice"};
    ScriptedCall<void> onStopAndUnpublish{"stopAndUnpublish"};

    // Every call in order, with its arguments ({"url","token"}, {"enabled","sourceId"},
    // {"route"}, {"id","label"}).
    CallLog calls;

    // --- state that a test sets up ---
    QString localIdentity = QStringLiteral("me");
    QString localName = QStringLiteral("Вы");
    GazeboAudioDevices devices; // what `audioDevices` answers by default
    bool publishScreenShareOnSuccess = true;
    bool emitChangedOnSwitch = true;
    QSize generatedVideoSize{640, 360};

    void setParticipants(QList<GazeboCallParticipant> rows) { m_participants = std::move(rows); }
    void setCanPlaybackAudio(bool can) { m_canPlaybackAudio = can; }
    void setCurrentAudioRoute(GazeboAudioRoute route) { m_audioRoute = route; }
    // The local share as the platform reports it (e.g. ended from outside: false), without a
    // request and without an event; follow with emitChanged() to announce it.
    void setLocalScreenSharing(bool sharing);
    void setRemoteScreenShare(std::optional<GazeboScreenShare> share) { m_remoteShare = share; }

    // --- events ---
    void emitEvent(const GazeboMediaEvent &event);
    void emitReconnecting() { emitEvent(GazeboMediaEvent::reconnectingEvent()); }
    void emitReconnected() { emitEvent(GazeboMediaEvent::reconnectedEvent()); }
    void emitChanged() { emitEvent(GazeboMediaEvent::changedEvent(m_participants)); }
    void emitChangedWithoutRows() { emitEvent(GazeboMediaEvent::changedEvent(std::nullopt)); }
    void emitDisconnected(std::optional<QString> reason)
    {
        emitEvent(GazeboMediaEvent::disconnectedEvent(std::move(reason)));
    }
    void emitAudioLevel(double level) { emitEvent(GazeboMediaEvent::audioLevelEvent(level)); }
    // Also sets `canPlaybackAudio`.
    void emitAudioPlaybackChanged(bool playing);

    // --- what happened ---
    bool isConnected() const { return m_connected; }
    bool isDisposed() const { return m_disposed; }
    bool isRetired() const { return m_retired; }
    bool microphoneEnabled() const { return m_microphoneEnabled; }
    int droppedEvents() const { return m_droppedEvents; }
    bool isEmitting() const { return m_emitting > 0; }
    // The generated video of the local share (null until one was generated).
    std::shared_ptr<GazeboVideoTrack> generatedVideoTrack() const { return m_generatedTrack; }

    // --- GazeboMediaRoom ---
    QList<GazeboCallParticipant> participants() const override { return m_participants; }
    bool canPlaybackAudio() const override { return m_canPlaybackAudio; }
    QCoro::Task<> prepareConnection(QString url, QString token) override;
    QCoro::Task<> connect(QString url, QString token) override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> startAudioPlayback() override;
    QCoro::Task<> setMicrophoneEnabled(bool enabled) override;
    QCoro::Task<> setScreenShareEnabled(bool enabled, std::optional<QString> sourceId) override;
    QCoro::Task<bool> requestScreenShareAdmission() override;
    GazeboAudioRoute audioRoute() const override { return m_audioRoute; }
    QCoro::Task<> setAudioRoute(GazeboAudioRoute route) override;
    QCoro::Task<GazeboAudioDevices> audioDevices() override;
    QCoro::Task<> setAudioInputDevice(GazeboAudioDevice device) override;
    QCoro::Task<> setAudioOutputDevice(GazeboAudioDevice device) override;
    QCoro::Task<> stopAndUnpublish() override;
    bool localScreenSharing() const override { return m_localShare.has_value(); }
    double outputVolume() const override { return m_outputVolume; }
    void setOutputVolume(double volume) override { m_outputVolume = volume; }
    std::optional<GazeboScreenShare> screenShare() const override;

private:
    void setLocalMuted(bool muted);
    void emitChangedAfterSwitch();

    QList<GazeboCallParticipant> m_participants;
    bool m_canPlaybackAudio = true;
    double m_outputVolume = 1.0;
    GazeboAudioRoute m_audioRoute = GazeboAudioRoute::automatic;
    std::optional<GazeboScreenShare> m_localShare;
    std::optional<GazeboScreenShare> m_remoteShare;
    std::shared_ptr<GazeboVideoTrack> m_generatedTrack;
    bool m_connectStarted = false;
    bool m_connected = false;
    bool m_disposed = false;
    bool m_retired = false;
    bool m_microphoneEnabled = false;
    int m_droppedEvents = 0;
    int m_emitting = 0;
};

// Makes FakeMediaRooms and keeps every one it made, so tests can look at rooms the controller
// has already let go.
class FakeMediaRoomFactory final : public GazeboMediaRoomFactory {
public:
    std::shared_ptr<GazeboMediaRoom> create() override;

    // Runs on each new room (with its index, from 0) before it is handed out: script it here.
    std::function<void(FakeMediaRoom &room, int index)> prepare;

    const QList<std::shared_ptr<FakeMediaRoom>> &rooms() const { return m_rooms; }
    int createdCount() const { return static_cast<int>(m_rooms.size()); }
    FakeMediaRoom *last() const { return m_rooms.isEmpty() ? nullptr : m_rooms.last().get(); }

private:
    QList<std::shared_ptr<FakeMediaRoom>> m_rooms;
};

// A video track with one generated frame of `size` in `color`.
std::shared_ptr<GazeboVideoTrack> makeGeneratedVideoTrack(QSize size, QColor color);

} // namespace quillora::test
