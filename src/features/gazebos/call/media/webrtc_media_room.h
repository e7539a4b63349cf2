#pragma once
// A room of the production media client: the media server's signalling over
// MediaSignalConnection, the participants and publications it reports, and the local tracks
// this client publishes. The WebRTC media runs in the MediaEngine's peer connections when the
// client has an engine; without one the room speaks the signalling only.
//
// - `connectToRoom` opens the signalling socket with the ticket and completes on the join
//   response (participants, ICE servers, ping interval and timeout).
// - Participant updates add and remove participants (a disconnected one leaves) and their
//   publications; a publication's mute follows the track updates and the server's mute
//   request (applied to the local track); speaking follows speakers-changed.
// - A server leave that asks to disconnect ends the room with its reason's name; one asking to
//   resume or reconnect, a lost socket, a missed pong or a failed peer connection start
//   `reconnecting`: a few resumes (`reconnect=1`) with backoff within 25 s, then `reconnected`,
//   or the end with "signalClose".
// - Everything runs on the UI thread; the engine hands its results to it.

#include "core/async/completer.h"
#include "core/time/clock.h"
#include "features/gazebos/call/media/media_signal.pb.h"
#include "features/gazebos/call/media/media_signal_address.h"
#include "features/gazebos/call/media/webrtc_media_track.h"
#include "features/gazebos/call/media_client_room.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace quillora {

class MediaSignalConnection;
class MediaEngine;
class MediaPeerSession;

class WebRtcMediaRoom final : public MediaClientRoom {
    Q_OBJECT
public:
    // `network`, `clock` and `hardware` must outlive the room; `engine` may be null.
    WebRtcMediaRoom(MediaRoomOptions options, QNetworkAccessManager &network, Clock &clock,
                    MediaHardware &hardware, MediaEngine *engine, QObject *parent = nullptr);
    ~WebRtcMediaRoom() override;

    const MediaRoomOptions &options() const override { return m_options; }

    QCoro::Task<> prepareConnection(QString url, QString token) override;
    QCoro::Task<> connectToRoom(QString url, QString token) override;
    QCoro::Task<> disconnectFromRoom() override;
    QCoro::Task<> dispose() override;

    bool canPlaybackAudio() const override { return true; }
    QCoro::Task<> startAudio() override;

    std::optional<MediaParticipant> localParticipant() const override;
    QList<MediaParticipant> remoteParticipants() const override;

    QCoro::Task<> publishTrack(std::shared_ptr<MediaTrack> track) override;
    QCoro::Task<> removePublication(QString sid) override;
    QCoro::Task<> switchMicrophoneOff() override;
    QCoro::Task<> switchScreenShareOff() override;

    std::optional<QString> selectedAudioInputId() const override;
    std::optional<QString> selectedAudioOutputId() const override;
    QCoro::Task<> switchAudioInput(MediaDeviceInfo device) override;
    QCoro::Task<> switchAudioOutput(MediaDeviceInfo device) override;
    void setPlaybackVolume(double volume) override;

    // The time a resume may take before the room gives up.
    static constexpr Duration kReconnectWindow = std::chrono::seconds(25);

private:
    enum class State { idle, connecting, connected, reconnecting, ended };

    struct LocalPublication {
        QString sid;
        std::shared_ptr<WebRtcLocalTrack> track;
        bool muted = false;
    };
    struct Remote {
        QString sid;
        QString identity;
        QString name;
        quint32 version = 0;
        bool speaking = false;
        QList<media::signal::TrackInfo> tracks; // in publication order
        QHash<QString, std::shared_ptr<WebRtcRemoteTrack>> received; // track sid -> track
    };
    // An add-track request waiting for the server's answer (or its time limit).
    struct PendingPublish {
        QString cid;
        Completer<media::signal::TrackInfo> published;
        Timer deadline;
    };

    // --- lifecycle (webrtc_media_room.cpp)
    void emitEvent(MediaClientEventKind kind, QString reason = {});
    void applyJoin(const media::signal::JoinResponse &join);
    void startPing(int intervalSeconds, int timeoutSeconds);
    void end(const QString &reason, bool notify);
    void stopLocalTracks();
    void failPendingPublishes();
    void startReconnecting();
    QCoro::Task<> reconnectLoop(quint64 generation);
    QCoro::Task<bool> resumeOnce(quint64 generation, Duration limit);
    QCoro::Task<bool> awaitMediaTransport(quint64 generation, Instant giveUpAt);
    bool send(const media::signal::SignalRequest &request);
    void sendMute(const QString &sid, bool muted);
    LocalPublication *localPublication(const QString &sid);
    QCoro::Task<> unpublish(QString sid);
    void attachSignalling();

    // --- messages (webrtc_media_room_signals.cpp)
    void onSignal(const media::signal::SignalResponse &response);
    void onParticipantUpdate(const media::signal::ParticipantUpdate &update);
    void updateRemote(Remote &remote, const media::signal::ParticipantInfo &info);
    void removeRemote(qsizetype index);
    void onSpeakersChanged(const media::signal::SpeakersChanged &changed);
    void onServerMute(const media::signal::MuteTrackRequest &mute);
    void onTrackPublished(const media::signal::TrackPublishedResponse &published);
    void onTrackUnpublished(const media::signal::TrackUnpublishedResponse &unpublished);
    void onLeave(const media::signal::LeaveRequest &leave);
    Remote *remoteBySid(const QString &sid);
    std::optional<MediaTrackPublication> remotePublication(const Remote &remote,
                                                           const media::signal::TrackInfo &info) const;

    // --- media (webrtc_media_room_media.cpp)
    void onRemoteTrack(const QString &trackSid, std::shared_ptr<WebRtcRemoteTrack> track);
    void renegotiatePublisher(bool iceRestart);
    QCoro::Task<> negotiatePublisher(bool iceRestart, quint64 generation);
    void onSubscriberOffer(QString sdp);
    QCoro::Task<> answerSubscriber(quint64 generation);
    void onPublisherAnswer(QString sdp);

    MediaRoomOptions m_options;
    QNetworkAccessManager &m_network;
    Clock &m_clock;
    MediaHardware &m_hardware;
    MediaEngine *m_engine = nullptr;

    State m_state = State::idle;
    bool m_disposed = false;
    quint64 m_generation = 0; // a connect, a disconnect or an end makes earlier work stale
    std::optional<MediaSignalAddress> m_address;
    MediaSignalConnection *m_signal = nullptr;
    std::unique_ptr<MediaPeerSession> m_peers;
    int m_pingInterval = 0;
    int m_pingTimeout = 0;

    QString m_localSid;
    QString m_localIdentity;
    QString m_localName;
    bool m_localSpeaking = false;
    QList<LocalPublication> m_published;
    QList<std::shared_ptr<PendingPublish>> m_pendingPublishes;
    QList<Remote> m_remotes; // in the order they joined
    QList<media::signal::ICEServer> m_iceServers;
    bool m_negotiating = false;     // a publisher offer is out
    bool m_renegotiate = false;     // tracks changed while it was
    bool m_restartIce = false;
    QStringList m_subscriberOffers; // waiting for their answer, oldest first
    bool m_answering = false;       // answerSubscriber is working through them
};

} // namespace quillora
