/*
 * Connects one client room to the call: connect subscribes to client events and then joins,
 * onClientEvent translates what arrives, and emitEvent is the gate that closes once the room is
 * disposed. Participant rows and the screen share are computed afresh from the client room on
 * request rather than cached. Device work enumerates the hardware anew and checks after the wait
 * that the room still exists. The speaking flag and the list of unpublished captures used here are
 * maintained by the capture half of the class.
 */
#include "features/gazebos/call/livekit_gazebo_media_room.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/gazebos/call/gazebo_media_failures.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace quillora {

namespace {

const QString kLocalFallbackName = QStringLiteral("Вы");
const QString kRemoteFallbackName = QStringLiteral("Участник");

// No audio publication counts as muted; otherwise the first audio publication's flag.
bool participantIsMuted(const MediaParticipant &participant)
{
    const auto audio = participant.audioPublications();
    return audio.isEmpty() || audio.first().muted;
}

// A result has a non-null track, which screenShare relies on when it calls track->video() without
// a test. A muted share counts as no share, so viewers are not shown a paused one.
std::optional<MediaTrackPublication> liveScreenShareOf(const MediaParticipant &participant)
{
    for (const MediaTrackPublication &publication : participant.videoPublications()) {
        if (publication.source == MediaTrackSource::screenShareVideo && publication.track
            && publication.track->kind() == MediaTrackKind::video && !publication.muted)
            return publication;
    }
    return std::nullopt;
}

GazeboAudioDevice roomDeviceOf(const MediaDeviceInfo &device)
{
    return GazeboAudioDevice{device.deviceId, trimUnicode(device.label)};
}

// Keeps the track alive until its stop has ended.
QCoro::Task<> stopDroppedCapture(std::shared_ptr<MediaTrack> track)
{
    co_await track->stop();
}

} // namespace

LiveKitGazeboMediaRoom::LiveKitGazeboMediaRoom(MediaClient &client, Clock &clock, QObject *parent)
    : GazeboMediaRoom(parent), m_client(client), m_clock(clock),
      m_room(client.createRoom(roomOptions()))
{
}

// m_ownedTracks holds captures that were created but whose publishing has not finished. The
// spawned stops share ownership of their tracks, so they can end after this object is gone.
LiveKitGazeboMediaRoom::~LiveKitGazeboMediaRoom()
{
    m_listener.clear();
    m_levelTimer.cancel();
    // A room let go without its teardown must not leave a capture running.
    for (const auto &track : std::as_const(m_ownedTracks))
        spawn(stopDroppedCapture(track), "stop an unpublished capture of a dropped media room");
}

MediaRoomOptions LiveKitGazeboMediaRoom::roomOptions()
{
    MediaRoomOptions options;
    options.defaultCamera = CameraCaptureOptions{1280, 720, 30, 1'700'000, true};
    options.defaultScreenShare = ScreenShareCaptureOptions{1920, 1080, 15, 2'500'000, 0, {}};
    AudioCaptureOptions &audio = options.defaultAudioCapture;
    audio.echoCancellation = true;
    audio.noiseSuppression = true;
    // Follows the line above, so changing noise suppression changes voice isolation with it.
    audio.voiceIsolation = audio.noiseSuppression;
    audio.autoGainControl = true;
    audio.highPassFilter = false;
    audio.typingNoiseDetection = true;
    audio.automaticProcessingModes = true;
    audio.deviceId.reset();
    options.videoPublish = VideoPublishOptions{QStringLiteral("vp8"), true, true,
                                               QStringLiteral("vp8"), true};
    options.audioPublish = AudioPublishOptions{true, true, false};
    options.adaptiveStream = true;
    options.dynacast = true;
    return options;
}

ScreenShareCaptureOptions
LiveKitGazeboMediaRoom::screenShareCaptureOptions(std::optional<QString> sourceId)
{
    // Agrees with the default screen share of roomOptions in its first four values, but passes 15
    // instead of 0 as the fifth and carries the chosen source.
    return ScreenShareCaptureOptions{1920, 1080, 15, 2'500'000, 15, std::move(sourceId)};
}

// Matches whole words in any letter case: "Token has expired" fits with five characters between
// the two words, while "tokens expired" does not.
bool LiveKitGazeboMediaRoom::isExpiredTicketAdmission(std::optional<int> statusCode,
                                                      MediaConnectFailureReason reason,
                                                      const QString &message)
{
    // [^\n] counts characters (code points): the pattern runs in UTF mode.
    static const QRegularExpression expired(
        QStringLiteral("\\b(token|jwt)\\b[^\\n]{0,80}\\b(expired|expiry|expiration)\\b"
                       "|\\b(expired|expiry|expiration)\\b[^\\n]{0,80}\\b(token|jwt)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // All three conditions must hold. An absent status code compares unequal to 401, so a refusal
    // without one is not taken for an expired ticket.
    return statusCode == 401 && reason == MediaConnectFailureReason::notAllowed
           && expired.match(message).hasMatch();
}

// The local row comes first, followed by the remote ones in the client's order. Empty names are
// replaced by a fallback, and a muted participant is not shown as speaking whatever the flags say.
QList<GazeboCallParticipant> LiveKitGazeboMediaRoom::participants() const
{
    QList<GazeboCallParticipant> rows;
    if (const auto local = m_room->localParticipant()) {
        const bool muted = participantIsMuted(*local);
        // m_speaking is unset while there is no level reading, and then the client's own flag
        // decides. Either source is enough: a detector answer of false does not hide a client flag
        // of true.
        const bool speaking = !muted && (m_speaking == true || local->speaking);
        rows.append(GazeboCallParticipant{local->identity,
                                          local->name.isEmpty() ? kLocalFallbackName : local->name,
                                          speaking, true, muted, true});
    }
    for (const MediaParticipant &remote : m_room->remoteParticipants()) {
        const bool muted = participantIsMuted(remote);
        rows.append(GazeboCallParticipant{
            remote.identity, remote.name.isEmpty() ? kRemoteFallbackName : remote.name,
            !muted && remote.speaking, false, muted, true});
    }
    return rows;
}

bool LiveKitGazeboMediaRoom::localScreenSharing() const
{
    const auto local = m_room->localParticipant();
    return local && liveScreenShareOf(*local).has_value();
}

std::optional<GazeboScreenShare> LiveKitGazeboMediaRoom::screenShare() const
{
    // The local share has precedence, so a person who shares sees their own screen even when
    // someone else shares too.
    if (const auto local = m_room->localParticipant()) {
        if (const auto publication = liveScreenShareOf(*local)) {
            return GazeboScreenShare{publication->track->video(),
                                     local->name.isEmpty() ? kLocalFallbackName : local->name,
                                     true};
        }
    }
    QList<MediaParticipant> remotes = m_room->remoteParticipants();
    // Sorting by identity makes the choice independent of the order in which the client lists
    // participants: if "b" and "a" both share, "a" is shown. The sort works on a copy of the list.
    std::stable_sort(remotes.begin(), remotes.end(),
                     [](const MediaParticipant &a, const MediaParticipant &b) {
                         return a.identity < b.identity;
                     });
    for (const MediaParticipant &remote : std::as_const(remotes)) {
        if (const auto publication = liveScreenShareOf(remote)) {
            return GazeboScreenShare{publication->track->video(),
                                     remote.name.isEmpty() ? kRemoteFallbackName : remote.name,
                                     false};
        }
    }
    return std::nullopt;
}

bool LiveKitGazeboMediaRoom::canPlaybackAudio() const
{
    return m_room->canPlaybackAudio();
}

QCoro::Task<> LiveKitGazeboMediaRoom::prepareConnection(QString url, QString token)
{
    if (m_disposed)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is disposed"));
    co_await m_room->prepareConnection(std::move(url), std::move(token));
}

QCoro::Task<> LiveKitGazeboMediaRoom::connect(QString url, QString token)
{
    if (m_disposed)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is disposed"));
    // The flag is not cleared again, so a room object takes a single connect; a second call throws
    // even if the first attempt failed.
    if (m_listening)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is already connected"));
    // Set before the wait so an overlapping call is refused, and the listener is attached before
    // joining so that events raised while the connection is being made are not lost.
    m_listening = true;
    m_listener += QObject::connect(m_room.get(), &MediaClientRoom::clientEvent, this,
                                   &LiveKitGazeboMediaRoom::onClientEvent);
    try {
        co_await m_room->connectToRoom(std::move(url), std::move(token));
    } catch (const MediaConnectException &failure) {
        // Translates this one refusal into its own exception type so the caller can tell it from
        // other failures, which pass through unchanged. The test is static, so the handler touches
        // no member of a room that may have been destroyed during the wait.
        if (isExpiredTicketAdmission(failure.statusCode(), failure.reason(), failure.message()))
            throw GazeboExpiredTicketAdmission();
        throw;
    }
}

QCoro::Task<> LiveKitGazeboMediaRoom::disconnect()
{
    co_await m_room->disconnectFromRoom();
}

QCoro::Task<> LiveKitGazeboMediaRoom::startAudioPlayback()
{
    co_await m_room->startAudio();
}

// This room asks nobody for admission and grants it at once.
QCoro::Task<bool> LiveKitGazeboMediaRoom::requestScreenShareAdmission()
{
    co_return true;
}

void LiveKitGazeboMediaRoom::emitEvent(const GazeboMediaEvent &event)
{
    // Checked here as well because the capture code calls this directly. dispose sets m_disposed
    // first, so even the closing level of its own teardown is dropped.
    if (m_disposed || m_eventsClosed)
        return;
    emit mediaEvent(event);
}

void LiveKitGazeboMediaRoom::onClientEvent(const MediaClientEvent &event)
{
    // Returns before the participant rows are built for an event that emitEvent would drop anyway.
    if (m_disposed || m_eventsClosed)
        return;
    switch (event.kind) {
    case MediaClientEventKind::reconnecting:
        emitEvent(GazeboMediaEvent::reconnectingEvent());
        return;
    case MediaClientEventKind::reconnected:
        emitEvent(GazeboMediaEvent::reconnectedEvent());
        return;
    case MediaClientEventKind::audioPlaybackChanged:
        emitEvent(GazeboMediaEvent::audioPlaybackChangedEvent(event.audioPlaying));
        return;
    case MediaClientEventKind::disconnected:
        emitEvent(GazeboMediaEvent::disconnectedEvent(event.disconnectReason));
        return;
    // These kinds can all alter a row or the visible share, so they end in one event with the
    // complete row list; receivers replace their rows instead of applying differences.
    case MediaClientEventKind::activeSpeakersChanged:
    case MediaClientEventKind::participantConnected:
    case MediaClientEventKind::participantDisconnected:
    case MediaClientEventKind::trackMuted:
    case MediaClientEventKind::trackUnmuted:
    case MediaClientEventKind::localTrackPublished:
    case MediaClientEventKind::localTrackUnpublished:
    case MediaClientEventKind::trackSubscribed:
    case MediaClientEventKind::trackUnsubscribed:
    case MediaClientEventKind::trackPublished:
    case MediaClientEventKind::trackUnpublished:
        emitEvent(GazeboMediaEvent::changedEvent(participants()));
        return;
    }
}

// Reads back the encoding that setAudioRoute writes: preferred and forced is speaker, preferred
// alone is automatic, and anything not preferred is phone, even if forced is set.
GazeboAudioRoute LiveKitGazeboMediaRoom::audioRoute() const
{
    const SpeakerPreference preference = m_client.speakerPreference();
    if (preference.preferred && preference.forced)
        return GazeboAudioRoute::speaker;
    if (preference.preferred)
        return GazeboAudioRoute::automatic;
    return GazeboAudioRoute::phone;
}

QCoro::Task<> LiveKitGazeboMediaRoom::setAudioRoute(GazeboAudioRoute route)
{
    SpeakerPreference preference;
    switch (route) {
    case GazeboAudioRoute::speaker:
        preference = SpeakerPreference{true, true};
        break;
    case GazeboAudioRoute::phone:
        preference = SpeakerPreference{false, false};
        break;
    case GazeboAudioRoute::automatic:
        preference = SpeakerPreference{true, false};
        break;
    }
    // The preference is held by the client, not by this room, so audioRoute reads it from there
    // and no copy here can go out of date.
    co_await m_client.setSpeakerPreference(preference);
}

QCoro::Task<GazeboAudioDevices> LiveKitGazeboMediaRoom::audioDevices()
{
    // The room may be destroyed while the hardware is being listed. The guard is taken before the
    // wait and tested before any member is used again.
    QPointer<LiveKitGazeboMediaRoom> self(this);
    const QList<MediaDeviceInfo> devices = co_await m_client.hardware().enumerateDevices();
    if (!self)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is disposed"));
    GazeboAudioDevices out;
    for (const MediaDeviceInfo &device : devices) {
        // A device whose label is blank after trimming could not be told apart in a list, so it is
        // left out. Kinds other than audio input and output are skipped below.
        if (trimUnicode(QStringView(device.label)).isEmpty())
            continue;
        if (device.kind == MediaDeviceInfo::kAudioInput)
            out.inputs.append(roomDeviceOf(device));
        else if (device.kind == MediaDeviceInfo::kAudioOutput)
            out.outputs.append(roomDeviceOf(device));
    }
    // Read after the wait, so the selection is the one in force when the result is returned.
    out.selectedInputId = m_room->selectedAudioInputId();
    out.selectedOutputId = m_room->selectedAudioOutputId();
    co_return out;
}

QCoro::Task<> LiveKitGazeboMediaRoom::setAudioInputDevice(GazeboAudioDevice device)
{
    return switchDevice(MediaDeviceInfo::kAudioInput, std::move(device));
}

QCoro::Task<> LiveKitGazeboMediaRoom::setAudioOutputDevice(GazeboAudioDevice device)
{
    return switchDevice(MediaDeviceInfo::kAudioOutput, std::move(device));
}

void LiveKitGazeboMediaRoom::setOutputVolume(double volume)
{
    // Out-of-range volumes are limited, not refused: 1.4 is stored and applied as 1.0, and
    // outputVolume then reports 1.0.
    m_outputVolume = std::clamp(volume, 0.0, 1.0);
    m_room->setPlaybackVolume(m_outputVolume);
}

// The arguments are taken by value because the coroutine still needs them after its first wait,
// when references to the caller's objects could dangle.
QCoro::Task<> LiveKitGazeboMediaRoom::switchDevice(QString kind, GazeboAudioDevice device)
{
    QPointer<LiveKitGazeboMediaRoom> self(this);
    const QList<MediaDeviceInfo> devices = co_await m_client.hardware().enumerateDevices();
    if (!self)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is disposed"));
    std::optional<MediaDeviceInfo> found;
    // The id is looked up in a fresh list, since the device may have been unplugged after it was
    // offered. Limiting the search to one kind keeps an output with the same id from being taken
    // for an input.
    for (const MediaDeviceInfo &candidate : MediaHardware::ofKind(devices, kind)) {
        if (candidate.deviceId == device.id) {
            found = candidate;
            break;
        }
    }
    if (!found)
        throw GazeboMediaStateException(QStringLiteral("Audio device is no longer available"));
    if (kind == MediaDeviceInfo::kAudioInput)
        co_await m_room->switchAudioInput(*found);
    else
        co_await m_room->switchAudioOutput(*found);
}

} // namespace quillora

#include "moc_livekit_gazebo_media_room.cpp"
