/*
 * Implements in-memory fakes of the media hardware, tracks, rooms, client and permission service
 * for call tests. Most operations note their arguments, await a scripted answer and only then
 * change state, so a script that fails leaves the state as it was; stopping a track and disposing
 * of a room change theirs first. The constructors script plain success as the default. The client
 * also notes the rooms and tracks it makes, so tests can reach objects that the code under test
 * holds. An object may be gone when an answer arrives, hence the QPointer and weak token checks.
 */
#include "fake_media_client.h"

#include "fake_media_room.h"

namespace quillora::test {

namespace {
// The kind is recorded as text, with everything but audio counted as video, while the source is
// recorded as its enum number.
Json publicationArgs(const std::shared_ptr<MediaTrack> &track)
{
    return Json{{"kind", track->kind() == MediaTrackKind::audio ? "audio" : "video"},
                {"source", static_cast<int>(track->source())}};
}
} // namespace

// --- hardware ---

FakeMediaHardware::FakeMediaHardware(QObject *parent) : MediaHardware(parent)
{
    // The script can be called after the hardware is destroyed, so it checks a QPointer and fails
    // with an exception then. The device list is read at each call, so later changes show up.
    QPointer<FakeMediaHardware> self(this);
    onEnumerate.answerAlways([self] {
        if (!self)
            throw std::runtime_error("fake hardware is gone");
        return self->devices;
    });
}

void FakeMediaHardware::changeDevices(QList<MediaDeviceInfo> next)
{
    // The list is replaced before the signal, so a slot that enumerates again already gets the new
    // devices.
    devices = std::move(next);
    emit devicesChanged(devices);
}

QCoro::Task<QList<MediaDeviceInfo>> FakeMediaHardware::enumerateDevices()
{
    return onEnumerate.next();
}

// Only the id is kept, without checking it against the device list, and the signal is sent even if
// the same device is selected again.
void FakeMediaHardware::selectAudioInput(const MediaDeviceInfo &device)
{
    selectedInput = device.deviceId;
    emit selectionChanged();
}

void FakeMediaHardware::selectAudioOutput(const MediaDeviceInfo &device)
{
    selectedOutput = device.deviceId;
    emit selectionChanged();
}

MediaDeviceInfo audioInput(const QString &id, const QString &label)
{
    return MediaDeviceInfo{id, label, MediaDeviceInfo::kAudioInput};
}

MediaDeviceInfo audioOutput(const QString &id, const QString &label)
{
    return MediaDeviceInfo{id, label, MediaDeviceInfo::kAudioOutput};
}

// --- track ---

FakeMediaTrack::FakeMediaTrack(MediaTrackKind kind, MediaTrackSource source, bool local,
                               std::shared_ptr<GazeboVideoTrack> video)
    : m_kind(kind), m_source(source), m_local(local), m_video(std::move(video))
{
    onStop.answerAlways([] {});
    // The script shares the level instead of capturing the track, so it can still answer after the
    // track is gone and reads the current level at each call.
    std::shared_ptr<std::optional<double>> level = m_level;
    onSenderAudioLevel.answerAlways([level] { return *level; });
}

QCoro::Task<> FakeMediaTrack::stop()
{
    // Counted and marked inactive before the await, so a stop that is still pending or fails is
    // visible too. Repeated stops keep counting.
    ++stopCount;
    active = false;
    co_await onStop.next();
}

QCoro::Task<std::optional<double>> FakeMediaTrack::senderAudioLevel()
{
    return onSenderAudioLevel.next();
}

// --- room ---

FakeMediaClientRoom::FakeMediaClientRoom(MediaRoomOptions options, QObject *parent)
    : MediaClientRoom(parent), m_options(std::move(options))
{
    // Every room operation succeeds by default; a test scripts only the ones it cares about.
    for (ScriptedCall<void> *call :
         {&onPrepareConnection, &onConnect, &onDisconnect, &onDispose, &onStartAudio, &onPublish,
          &onRemovePublication, &onSwitchMicrophoneOff, &onSwitchScreenShareOff,
          &onSwitchAudioInput, &onSwitchAudioOutput})
        call->answerAlways([] {});
}

void FakeMediaClientRoom::emitClientEvent(const MediaClientEvent &event)
{
    // Events are dropped from the moment disposal begins, since dispose sets the flag before it
    // awaits its script.
    if (!m_disposed)
        emit clientEvent(event);
}

// Returns copies, so the caller can change the live publications while walking the result. The
// list is empty while there is no local participant.
QList<MediaTrackPublication> FakeMediaClientRoom::localPublications(MediaTrackSource source) const
{
    QList<MediaTrackPublication> out;
    if (local) {
        for (const MediaTrackPublication &publication : local->publications) {
            if (publication.source == source)
                out.append(publication);
        }
    }
    return out;
}

QCoro::Task<> FakeMediaClientRoom::prepareConnection(QString url, QString token)
{
    calls.record("prepareConnection", Json{{"url", toStd(url)}, {"token", toStd(token)}});
    co_await onPrepareConnection.next();
}

QCoro::Task<> FakeMediaClientRoom::connectToRoom(QString url, QString token)
{
    calls.record("connectToRoom", Json{{"url", toStd(url)}, {"token", toStd(token)}});
    QPointer<FakeMediaClientRoom> self(this);
    co_await onConnect.next();
    // The participant appears only after a successful answer, and one that a test has already put
    // in place is kept.
    if (self && !local)
        local = MediaParticipant{localIdentity, localName, false, {}};
}

QCoro::Task<> FakeMediaClientRoom::disconnectFromRoom()
{
    calls.record("disconnectFromRoom", Json::object());
    co_await onDisconnect.next();
}

QCoro::Task<> FakeMediaClientRoom::dispose()
{
    calls.record("dispose", Json::object());
    m_disposed = true;
    co_await onDispose.next();
}

QCoro::Task<> FakeMediaClientRoom::startAudio()
{
    calls.record("startAudio", Json::object());
    co_await onStartAudio.next();
}

QCoro::Task<> FakeMediaClientRoom::publishTrack(std::shared_ptr<MediaTrack> track)
{
    calls.record("publishTrack", publicationArgs(track));
    QPointer<FakeMediaClientRoom> self(this);
    co_await onPublish.next();
    // Without a local participant the call is still recorded and answered, but nothing is
    // published.
    if (!self || !local)
        co_return;
    // The number grows with each publication and is not reused after a removal, so a sid keeps
    // naming one publication.
    local->publications.append(MediaTrackPublication{
        QStringLiteral("TR_%1").arg(m_nextSid++), track->kind(), track->source(), false, track});
}

// Removes the publication and hands its track to the caller, who decides whether to stop it. Null
// means an unknown sid, no local participant, or a publication without a track, which is removed
// all the same.
std::shared_ptr<MediaTrack> FakeMediaClientRoom::takePublication(const QString &sid)
{
    if (!local)
        return nullptr;
    for (qsizetype i = 0; i < local->publications.size(); ++i) {
        if (local->publications[i].sid == sid) {
            // The pointer is copied first because removeAt destroys the entry that holds it.
            std::shared_ptr<MediaTrack> track = local->publications[i].track;
            local->publications.removeAt(i);
            return track;
        }
    }
    return nullptr;
}

QCoro::Task<> FakeMediaClientRoom::removePublication(QString sid)
{
    calls.record("removePublication", Json{{"sid", toStd(sid)}});
    QPointer<FakeMediaClientRoom> self(this);
    co_await onRemovePublication.next();
    if (!self)
        co_return;
    // The publication is already out of the list while its track is stopping. The local pointer
    // keeps the track alive across that await.
    if (std::shared_ptr<MediaTrack> track = takePublication(sid))
        co_await track->stop();
}

QCoro::Task<> FakeMediaClientRoom::switchMicrophoneOff()
{
    calls.record("switchMicrophoneOff", Json::object());
    QPointer<FakeMediaClientRoom> self(this);
    co_await onSwitchMicrophoneOff.next();
    if (!self || !local)
        co_return;
    // Switching the microphone off only mutes: the publication stays listed and its track is not
    // stopped, unlike screen sharing below.
    for (MediaTrackPublication &publication : local->publications) {
        if (publication.source == MediaTrackSource::microphone)
            publication.muted = true;
    }
}

QCoro::Task<> FakeMediaClientRoom::switchScreenShareOff()
{
    calls.record("switchScreenShareOff", Json::object());
    QPointer<FakeMediaClientRoom> self(this);
    co_await onSwitchScreenShareOff.next();
    if (!self)
        co_return;
    // This walks the copy from localPublications, because takePublication removes entries from the
    // live list during the loop.
    for (const MediaTrackPublication &publication :
         localPublications(MediaTrackSource::screenShareVideo)) {
        if (std::shared_ptr<MediaTrack> track = takePublication(publication.sid))
            co_await track->stop();
    }
}

QCoro::Task<> FakeMediaClientRoom::switchAudioInput(MediaDeviceInfo device)
{
    calls.record("switchAudioInput", Json{{"id", toStd(device.deviceId)}});
    QPointer<FakeMediaClientRoom> self(this);
    co_await onSwitchAudioInput.next();
    if (!self)
        co_return;
    selectedInput = device.deviceId;
    // The capture default follows the selection, so the room's options name the new device as
    // well.
    m_options.defaultAudioCapture.deviceId = device.deviceId;
}

QCoro::Task<> FakeMediaClientRoom::switchAudioOutput(MediaDeviceInfo device)
{
    calls.record("switchAudioOutput", Json{{"id", toStd(device.deviceId)}});
    QPointer<FakeMediaClientRoom> self(this);
    co_await onSwitchAudioOutput.next();
    if (self)
        selectedOutput = device.deviceId;
}

// --- client ---

FakeMediaClient::FakeMediaClient()
{
    // The scripts capture this, so they test the token before touching createdTracks. A track is
    // returned even when the client is gone; it is just not noted.
    std::weak_ptr<bool> alive = m_alive;
    onCreateAudioTrack.answerAlways([this, alive]() -> std::shared_ptr<MediaTrack> {
        auto track = std::make_shared<FakeMediaTrack>(MediaTrackKind::audio,
                                                      MediaTrackSource::microphone);
        if (alive.lock())
            createdTracks.append(track);
        return track;
    });
    onCreateScreenShareTrack.answerAlways([this, alive]() -> std::shared_ptr<MediaTrack> {
        // Marked as local and given a generated 640 by 360 dark blue picture, so there is video to
        // show without capturing a screen.
        auto track = std::make_shared<FakeMediaTrack>(
            MediaTrackKind::video, MediaTrackSource::screenShareVideo, true,
            makeGeneratedVideoTrack(QSize(640, 360), Qt::darkBlue));
        if (alive.lock())
            createdTracks.append(track);
        return track;
    });
    onSetSpeakerPreference.answerAlways([] {});
}

std::unique_ptr<MediaClientRoom> FakeMediaClient::createRoom(const MediaRoomOptions &options)
{
    auto room = std::make_unique<FakeMediaClientRoom>(options);
    // The hook runs before the caller gets the room, so a test can replace scripts ahead of the
    // first operation on it.
    if (prepareRoom)
        prepareRoom(*room);
    // Ownership goes to the caller; the client notes only the pointer.
    rooms.append(room.get());
    return room;
}

QCoro::Task<std::shared_ptr<MediaTrack>>
FakeMediaClient::createAudioTrack(AudioCaptureOptions options)
{
    // Noted at once, before the answer, so a request that later fails is still listed.
    audioTrackRequests.append(options);
    return onCreateAudioTrack.next();
}

QCoro::Task<std::shared_ptr<MediaTrack>>
FakeMediaClient::createScreenShareTrack(ScreenShareCaptureOptions options)
{
    screenShareTrackRequests.append(options);
    return onCreateScreenShareTrack.next();
}

QCoro::Task<> FakeMediaClient::setSpeakerPreference(SpeakerPreference preference)
{
    std::weak_ptr<bool> alive = m_alive;
    co_await onSetSpeakerPreference.next();
    // Stored only after the answer, so a failed change keeps the earlier preference.
    if (alive.lock())
        m_speaker = preference;
}

// By default the microphone is granted and opening the settings reports success; tests script the
// refusals.
FakePermissionService::FakePermissionService()
{
    onRequestMicrophone.answerAlways([] { return PermissionOutcome::granted; });
    onOpenAppSettings.answerAlways([] { return true; });
}

} // namespace quillora::test

#include "moc_fake_media_client.cpp"
