#pragma once
// A scripted media client for the tests of LiveKitGazeboMediaRoom and of the audio device layer.
//
// - FakeMediaHardware: `devices` is what `enumerateDevices` answers (a turn later, through
//   `onEnumerate`, which can also fail or hang); `changeDevices` replaces them and emits the
//   change notice; the selected ids are plain fields.
// - FakeMediaTrack: a local or remote track; `stop` marks it inactive at once and then answers
//   through `onStop`; `senderAudioLevel` answers `level` through `onSenderAudioLevel`.
// - FakeMediaClientRoom: connect and every local operation recorded in `calls` and answered
//   through its ScriptedCall. On success: connect creates the local participant (identity
//   `localIdentity`, name `localName`) unless one was set; publishTrack adds a publication
//   ("TR_1", "TR_2", ...) of the track's kind and source; removePublication removes it and stops
//   its track; switchMicrophoneOff mutes the microphone publication; switchScreenShareOff
//   removes the screen-share publication and stops its track; the device switches set the
//   selected ids (the input also in the options). `emitClientEvent` emits unless disposed.
// - FakeMediaClient: rooms (each kept in `rooms`, `prepareRoom` scripts a new one), the two
//   track factories (default: a new FakeMediaTrack, kept in `createdTracks`; screen shares
//   carry a generated video), and the speaker preference.

#include "features/gazebos/call/media_client.h"
#include "features/gazebos/call/permission_service.h"
#include "scripted_call.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace quillora::test {

class FakeMediaHardware final : public MediaHardware {
    Q_OBJECT
public:
    explicit FakeMediaHardware(QObject *parent = nullptr);

    QList<MediaDeviceInfo> devices;
    ScriptedCall<QList<MediaDeviceInfo>> onEnumerate{"enumerateDevices"}; // default: `devices`
    std::optional<QString> selectedInput;
    std::optional<QString> selectedOutput;

    void changeDevices(QList<MediaDeviceInfo> next);

    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
    std::optional<QString> selectedAudioInputId() const override { return selectedInput; }
    std::optional<QString> selectedAudioOutputId() const override { return selectedOutput; }
    void selectAudioInput(const MediaDeviceInfo &device) override;
    void selectAudioOutput(const MediaDeviceInfo &device) override;
};

// Shorthands for device lists.
MediaDeviceInfo audioInput(const QString &id, const QString &label);
MediaDeviceInfo audioOutput(const QString &id, const QString &label);

class FakeMediaTrack final : public MediaTrack {
public:
    FakeMediaTrack(MediaTrackKind kind, MediaTrackSource source, bool local = true,
                   std::shared_ptr<GazeboVideoTrack> video = nullptr);

    ScriptedCall<void> onStop{"stop"};
    ScriptedCall<std::optional<double>> onSenderAudioLevel{"senderAudioLevel"}; // level()
    bool active = true;
    int stopCount = 0;

    // What the sender statistics report (none: no statistic yet).
    void setLevel(std::optional<double> level) { *m_level = level; }
    std::optional<double> level() const { return *m_level; }

    MediaTrackKind kind() const override { return m_kind; }
    MediaTrackSource source() const override { return m_source; }
    bool isLocal() const override { return m_local; }
    bool isActive() const override { return active; }
    QCoro::Task<> stop() override;
    std::shared_ptr<GazeboVideoTrack> video() const override { return m_video; }
    QCoro::Task<std::optional<double>> senderAudioLevel() override;

private:
    MediaTrackKind m_kind;
    MediaTrackSource m_source;
    bool m_local;
    std::shared_ptr<GazeboVideoTrack> m_video;
    // Read by the level answer, which must not touch a track that is gone.
    std::shared_ptr<std::optional<double>> m_level = std::make_shared<std::optional<double>>();
};

class FakeMediaClientRoom final : public MediaClientRoom {
    Q_OBJECT
public:
    explicit FakeMediaClientRoom(MediaRoomOptions options, QObject *parent = nullptr);

    ScriptedCall<void> onPrepareConnection{"prepareConnection"};
    ScriptedCall<void> onConnect{"connectToRoom"};
    ScriptedCall<void> onDisconnect{"disconnectFromRoom"};
    ScriptedCall<void> onDispose{"dispose"};
    ScriptedCall<void> onStartAudio{"startAudio"};
    ScriptedCall<void> onPublish{"publishTrack"};
    ScriptedCall<void> onRemovePublication{"removePublication"};
    ScriptedCall<void> onSwitchMicrophoneOff{"switchMicrophoneOff"};
    ScriptedCall<void> onSwitchScreenShareOff{"switchScreenShareOff"};
    ScriptedCall<void> onSwitchAudioInput{"switchAudioInput"};
    ScriptedCall<void> onSwitchAudioOutput{"switchAudioOutput"};
    CallLog calls;

    QString localIdentity = QStringLiteral("me");
    QString localName;
    std::optional<MediaParticipant> local;
    QList<MediaParticipant> remotes;
    bool playbackAllowed = true;
    std::optional<QString> selectedInput;
    std::optional<QString> selectedOutput;

    void emitClientEvent(const MediaClientEvent &event);
    void emitClientEvent(MediaClientEventKind kind) { emitClientEvent(MediaClientEvent{kind}); }
    bool isDisposed() const { return m_disposed; }
    // The local publications that hold a track of `source`.
    QList<MediaTrackPublication> localPublications(MediaTrackSource source) const;

    const MediaRoomOptions &options() const override { return m_options; }
    QCoro::Task<> prepareConnection(QString url, QString token) override;
    QCoro::Task<> connectToRoom(QString url, QString token) override;
    QCoro::Task<> disconnectFromRoom() override;
    QCoro::Task<> dispose() override;
    bool canPlaybackAudio() const override { return playbackAllowed; }
    QCoro::Task<> startAudio() override;
    std::optional<MediaParticipant> localParticipant() const override { return local; }
    QList<MediaParticipant> remoteParticipants() const override { return remotes; }
    QCoro::Task<> publishTrack(std::shared_ptr<MediaTrack> track) override;
    QCoro::Task<> removePublication(QString sid) override;
    QCoro::Task<> switchMicrophoneOff() override;
    QCoro::Task<> switchScreenShareOff() override;
    std::optional<QString> selectedAudioInputId() const override { return selectedInput; }
    std::optional<QString> selectedAudioOutputId() const override { return selectedOutput; }
    QCoro::Task<> switchAudioInput(MediaDeviceInfo device) override;
    QCoro::Task<> switchAudioOutput(MediaDeviceInfo device) override;
    void setPlaybackVolume(double volume) override { playbackVolume = volume; }
    double playbackVolume = 1.0;

private:
    std::shared_ptr<MediaTrack> takePublication(const QString &sid);

    MediaRoomOptions m_options;
    int m_nextSid = 1;
    bool m_disposed = false;
};

class FakeMediaClient final : public MediaClient {
public:
    FakeMediaClient();

    FakeMediaHardware fakeHardware;
    ScriptedCall<std::shared_ptr<MediaTrack>> onCreateAudioTrack{"createAudioTrack"};
    ScriptedCall<std::shared_ptr<MediaTrack>> onCreateScreenShareTrack{"createScreenShareTrack"};
    ScriptedCall<void> onSetSpeakerPreference{"setSpeakerPreference"};
    // Tracks made by the default answers, in order.
    QList<std::shared_ptr<FakeMediaTrack>> createdTracks;
    QList<AudioCaptureOptions> audioTrackRequests;
    QList<ScreenShareCaptureOptions> screenShareTrackRequests;
    std::function<void(FakeMediaClientRoom &room)> prepareRoom;

    QList<QPointer<FakeMediaClientRoom>> rooms;
    FakeMediaClientRoom *lastRoom() const { return rooms.isEmpty() ? nullptr : rooms.last().data(); }

    std::unique_ptr<MediaClientRoom> createRoom(const MediaRoomOptions &options) override;
    QCoro::Task<std::shared_ptr<MediaTrack>> createAudioTrack(AudioCaptureOptions options) override;
    QCoro::Task<std::shared_ptr<MediaTrack>>
    createScreenShareTrack(ScreenShareCaptureOptions options) override;
    MediaHardware &hardware() override { return fakeHardware; }
    SpeakerPreference speakerPreference() const override { return m_speaker; }
    QCoro::Task<> setSpeakerPreference(SpeakerPreference preference) override;

private:
    SpeakerPreference m_speaker;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A permission service whose answers are scripted (default: granted; settings: true).
class FakePermissionService final : public PermissionService {
public:
    FakePermissionService();
    ScriptedCall<PermissionOutcome> onRequestMicrophone{"requestMicrophone"};
    ScriptedCall<bool> onOpenAppSettings{"openAppSettings"};
    QCoro::Task<PermissionOutcome> requestMicrophone() override
    {
        return onRequestMicrophone.next();
    }
    QCoro::Task<bool> openAppSettings() override { return onOpenAppSettings.next(); }
};

} // namespace quillora::test
