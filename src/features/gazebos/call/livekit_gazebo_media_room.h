#pragma once
// The media room of a call over the media client (MediaClient): one client room made with the
// fixed media settings of `roomOptions()`, the client's events mapped to GazeboMediaEvents, the
// participant rows, the screen share to show, the audio route and devices, and the local
// capture of the microphone and the screen.
//
// Overlapping requests: microphone and screen-share requests are numbered; every step after a
// wait checks that its request is still the newest (and the room not retired), a track created
// by an outdated request is stopped instead of being left running, and an outdated switch-on
// whose newest wish is off cleans up after itself. Starting the screen share with another
// source while one runs replaces the running capture; with no source or the same source the
// running one is kept.
//
// With the microphone on, the local level is sampled every 75 ms on the Clock (one sample in
// flight at most): each sample is an audioLevel event, and the voice activity detector decides
// the local row's speaking mark (one `changed` per flip); switching off ends with a level of
// 0.0. After `dispose` nothing is emitted.
//
// The implementation is split: livekit_gazebo_media_room.cpp (options, connection, events,
// participants, route, devices) and livekit_gazebo_media_room_capture.cpp (capture, level
// sampling, teardown).

#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "features/gazebos/call/gazebo_media_room.h"
#include "features/gazebos/call/gazebo_voice_activity_detector.h"
#include "features/gazebos/call/media_client.h"
#include "features/gazebos/call/media_connect_exception.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillora {

class LiveKitGazeboMediaRoom final : public GazeboMediaRoom {
    Q_OBJECT
public:
    static constexpr Duration kLevelSamplePeriod = std::chrono::milliseconds(75);

    // The client and the clock must outlive the room.
    LiveKitGazeboMediaRoom(MediaClient &client, Clock &clock, QObject *parent = nullptr);
    ~LiveKitGazeboMediaRoom() override;

    // The fixed settings every room is made with.
    static MediaRoomOptions roomOptions();
    // The capture settings of a screen share of `sourceId` (none: the client's default).
    static ScreenShareCaptureOptions screenShareCaptureOptions(std::optional<QString> sourceId);
    // A 401 "not allowed" refusal whose message names the token (or jwt) and its expiry
    // (expired, expiry, expiration), in either order, at most 80 characters apart on one line.
    static bool isExpiredTicketAdmission(std::optional<int> statusCode,
                                         MediaConnectFailureReason reason,
                                         const QString &message);
    // Runs every stop at once; completes when all have ended and then fails with the first
    // failure, if any.
    static QCoro::Task<> stopLocalCaptureOperations(std::vector<QCoro::Task<>> operations);

    MediaClientRoom &clientRoom() const { return *m_room; }
    bool isRetired() const { return m_retired; }
    bool isDisposed() const { return m_disposed; }

    QList<GazeboCallParticipant> participants() const override;
    bool canPlaybackAudio() const override;
    QCoro::Task<> prepareConnection(QString url, QString token) override;
    QCoro::Task<> connect(QString url, QString token) override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> startAudioPlayback() override;
    QCoro::Task<> setMicrophoneEnabled(bool enabled) override;
    QCoro::Task<> setScreenShareEnabled(bool enabled, std::optional<QString> sourceId) override;
    QCoro::Task<bool> requestScreenShareAdmission() override;
    GazeboAudioRoute audioRoute() const override;
    QCoro::Task<> setAudioRoute(GazeboAudioRoute route) override;
    QCoro::Task<GazeboAudioDevices> audioDevices() override;
    QCoro::Task<> setAudioInputDevice(GazeboAudioDevice device) override;
    QCoro::Task<> setAudioOutputDevice(GazeboAudioDevice device) override;
    double outputVolume() const override { return m_outputVolume; }
    void setOutputVolume(double volume) override;
    QCoro::Task<> stopAndUnpublish() override;
    bool localScreenSharing() const override;
    std::optional<GazeboScreenShare> screenShare() const override;

private:
    using TrackFilter = std::function<bool(const MediaTrack &track)>;
    using RequestTest = std::function<bool()>;

    // livekit_gazebo_media_room.cpp
    void onClientEvent(const MediaClientEvent &event);
    void emitEvent(const GazeboMediaEvent &event);
    QCoro::Task<> switchDevice(QString kind, GazeboAudioDevice device);

    // livekit_gazebo_media_room_capture.cpp
    bool microphoneRequestIsCurrent(quint64 request) const;
    bool screenShareRequestIsCurrent(quint64 request) const;
    QCoro::Task<bool> hasUsableAudioInput();
    // The published track when it stayed published for a current request, else null.
    QCoro::Task<std::shared_ptr<MediaTrack>>
    publishOwnedCapture(QCoro::Task<std::shared_ptr<MediaTrack>> creating, RequestTest isCurrent);
    QCoro::Task<> stopPendingCaptures(TrackFilter filter);
    QCoro::Task<> stopLocalAudioCapture();
    QCoro::Task<> stopLocalScreenCapture();
    QCoro::Task<> switchMicrophoneOffQuietly();
    QCoro::Task<> switchScreenShareOffQuietly();
    QCoro::Task<> publishScreen(ScreenShareCaptureOptions settings, quint64 request);
    void startSpeakingDetection();
    void stopSpeakingDetection(std::optional<bool> speaking);
    QCoro::Task<> sampleLevel();

    MediaClient &m_client;
    Clock &m_clock;
    std::unique_ptr<MediaClientRoom> m_room;

    QList<std::shared_ptr<MediaTrack>> m_ownedTracks;
    quint64 m_microphoneGeneration = 0;
    quint64 m_screenShareGeneration = 0;
    bool m_microphoneWanted = false;
    bool m_screenShareWanted = false;
    double m_outputVolume = 1.0;
    // The screen capture this room published, with the source it was asked for.
    std::shared_ptr<MediaTrack> m_screenCapture;
    std::optional<QString> m_screenCaptureSource;

    Subscriptions m_listener;
    bool m_eventsClosed = false;

    Timer m_levelTimer;
    GazeboVoiceActivityDetector m_detector;
    std::optional<bool> m_speaking;
    bool m_sampling = false;

    bool m_disposed = false;
    bool m_retired = false;
    bool m_listening = false;
};

} // namespace quillora
