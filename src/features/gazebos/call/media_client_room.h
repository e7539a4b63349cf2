#pragma once
// One room of the media client (the client of the media server): the connection, the local and
// remote participants with their publications, publishing, device switches and playback.
// LiveKitGazeboMediaRoom is written against this interface; the production client implements
// it over the server's signalling and WebRTC, and tests script it (FakeMediaClient).
//
// Contract:
// - Made by MediaClient::createRoom with fixed options, which `options()` gives back.
// - `connectToRoom` completes when the room is connected, or fails with MediaConnectException
//   for a refusal or failure of the server (other failures pass as they are).
//   `prepareConnection` only warms up (name lookup, TLS) and may fail.
// - `clientEvent` reports what happened in the room; the room emits it on the UI thread, also
//   for work its own threads did. After `dispose` it emits nothing.
// - `localParticipant()` is none before the connection; participants are snapshots (read them
//   again after every wait). `remoteParticipants()` keeps a stable order (the order they joined).
// - `publishTrack` publishes a local track with the room's publish options for its kind and
//   source; `removePublication` unpublishes one of the local participant's publications and
//   stops its track. `switchMicrophoneOff` / `switchScreenShareOff` make the local participant
//   stop sending that source (mute or unpublish, the client's choice); each succeeds when
//   there is nothing to switch off.
// - The selected audio devices are the room's; switching the input also sets
//   `options().defaultAudioCapture.deviceId`.
// - Everything is called on the UI thread.

#include "features/gazebos/call/media_hardware.h"
#include "features/gazebos/call/media_room_options.h"
#include "features/gazebos/call/media_track.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quillora {

enum class MediaClientEventKind {
    reconnecting,
    reconnected,
    audioPlaybackChanged,   // `audioPlaying`
    activeSpeakersChanged,
    participantConnected,
    participantDisconnected,
    trackMuted,
    trackUnmuted,
    localTrackPublished,
    localTrackUnpublished,
    trackSubscribed,
    trackUnsubscribed,
    trackPublished,         // a remote participant published a track (not yet received)
    trackUnpublished,       // a remote participant's track went away
    disconnected,           // `disconnectReason`
};

struct MediaClientEvent {
    MediaClientEventKind kind = MediaClientEventKind::reconnecting;
    bool audioPlaying = false;
    // The lower-camel-case name of the reason the room ended ("roomDeleted", "signalClose",
    // "unknown", ...).
    QString disconnectReason;
};

class MediaClientRoom : public QObject {
    Q_OBJECT
public:
    explicit MediaClientRoom(QObject *parent = nullptr);

    virtual const MediaRoomOptions &options() const = 0;

    virtual QCoro::Task<> prepareConnection(QString url, QString token) = 0;
    virtual QCoro::Task<> connectToRoom(QString url, QString token) = 0;
    virtual QCoro::Task<> disconnectFromRoom() = 0;
    // Releases the room's resources; the room emits nothing afterwards.
    virtual QCoro::Task<> dispose() = 0;

    virtual bool canPlaybackAudio() const = 0;
    virtual QCoro::Task<> startAudio() = 0;

    virtual std::optional<MediaParticipant> localParticipant() const = 0;
    virtual QList<MediaParticipant> remoteParticipants() const = 0;

    virtual QCoro::Task<> publishTrack(std::shared_ptr<MediaTrack> track) = 0;
    virtual QCoro::Task<> removePublication(QString sid) = 0;
    virtual QCoro::Task<> switchMicrophoneOff() = 0;
    virtual QCoro::Task<> switchScreenShareOff() = 0;

    virtual std::optional<QString> selectedAudioInputId() const = 0;
    virtual std::optional<QString> selectedAudioOutputId() const = 0;
    virtual QCoro::Task<> switchAudioInput(MediaDeviceInfo device) = 0;
    virtual QCoro::Task<> switchAudioOutput(MediaDeviceInfo device) = 0;
    // The loudness of what the room plays, 0 to 1.
    virtual void setPlaybackVolume(double volume) { Q_UNUSED(volume); }

signals:
    void clientEvent(const MediaClientEvent &event);
};

} // namespace quillora
