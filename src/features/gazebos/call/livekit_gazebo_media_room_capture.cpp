// Local capture of LiveKitGazeboMediaRoom: the microphone and the screen share with their
// numbered requests, the level sampling, and the teardown.

#include "features/gazebos/call/livekit_gazebo_media_room.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/gazebos/call/gazebo_media_failures.h"

#include <QPointer>

#include <algorithm>

namespace quillora {

namespace {

// Taking the pointer by value keeps the track alive until the stop has ended, even if the room and
// its lists are gone by then.
QCoro::Task<> stopTrackQuietly(std::shared_ptr<MediaTrack> track)
{
    try {
        co_await track->stop();
    } catch (...) {
        // Only cleaning up: the capture is being let go anyway.
    }
}

// Gives one operation its own catch, so awaiting the wrapper does not throw. All wrappers of a
// group share the slot, and the failure that happens first keeps it; later ones are dropped.
QCoro::Task<> keepFirstFailure(QCoro::Task<> operation, std::shared_ptr<std::exception_ptr> first)
{
    try {
        co_await operation;
    } catch (...) {
        if (!*first)
            *first = std::current_exception();
    }
}

QCoro::Task<> awaitQuietly(QCoro::Task<> operation)
{
    try {
        co_await operation;
    } catch (...) {
    }
}

std::optional<MediaTrackPublication> microphonePublicationOf(const MediaParticipant &participant)
{
    for (const MediaTrackPublication &publication : participant.audioPublications()) {
        if (publication.source == MediaTrackSource::microphone)
            return publication;
    }
    return std::nullopt;
}

// Unlike the search behind screenShare, this also returns a muted publication or one without a
// track, because publishScreen needs its sid to remove it.
std::optional<MediaTrackPublication> screenPublicationOf(const MediaParticipant &participant)
{
    for (const MediaTrackPublication &publication : participant.videoPublications()) {
        if (publication.source == MediaTrackSource::screenShareVideo)
            return publication;
    }
    return std::nullopt;
}

// A QCoro task runs as soon as it is called, so the stops are already under way while this list is
// being filled.
std::vector<QCoro::Task<>> stopsOf(const QList<std::shared_ptr<MediaTrack>> &tracks)
{
    std::vector<QCoro::Task<>> stops;
    for (const auto &track : tracks)
        stops.push_back(track->stop());
    return stops;
}

} // namespace

QCoro::Task<> LiveKitGazeboMediaRoom::stopLocalCaptureOperations(
    std::vector<QCoro::Task<>> operations)
{
    auto first = std::make_shared<std::exception_ptr>();
    std::vector<QCoro::Task<>> watched;
    watched.reserve(operations.size());
    for (auto &operation : operations)
        watched.push_back(keepFirstFailure(std::move(operation), first));
    // Waiting in order does not serialize the operations, which have already started. If the
    // second of three fails, the third is still awaited before the second's failure is thrown.
    for (auto &watcher : watched)
        co_await watcher;
    if (*first)
        std::rethrow_exception(*first);
}

bool LiveKitGazeboMediaRoom::microphoneRequestIsCurrent(quint64 request) const
{
    return !m_retired && m_microphoneGeneration == request;
}

// Also demands that sharing is wanted, so a switch-off request does not pass this test;
// setScreenShareEnabled compares the number itself for that case. The microphone test has no such
// condition because it serves both directions.
bool LiveKitGazeboMediaRoom::screenShareRequestIsCurrent(quint64 request) const
{
    return !m_retired && m_screenShareWanted && m_screenShareGeneration == request;
}

QCoro::Task<bool> LiveKitGazeboMediaRoom::hasUsableAudioInput()
{
    const QList<MediaDeviceInfo> devices = co_await m_client.hardware().enumerateDevices();
    // An input with a blank id or label does not count as usable. The check works on the local
    // list alone, so it touches no member after the wait.
    co_return std::any_of(devices.begin(), devices.end(), [](const MediaDeviceInfo &device) {
        return device.kind == MediaDeviceInfo::kAudioInput
               && !trimUnicode(QStringView(device.deviceId)).isEmpty()
               && !trimUnicode(QStringView(device.label)).isEmpty();
    });
}

// Carries a capture from creation to publication and stops it on each path that does not return
// it. isCurrent may hold a plain pointer to the room, so it must be called only after self has
// been tested.
QCoro::Task<std::shared_ptr<MediaTrack>>
LiveKitGazeboMediaRoom::publishOwnedCapture(QCoro::Task<std::shared_ptr<MediaTrack>> creating,
                                            RequestTest isCurrent)
{
    QPointer<LiveKitGazeboMediaRoom> self(this);
    std::shared_ptr<MediaTrack> track = co_await creating;
    if (!self) {
        co_await stopTrackQuietly(track); // the room is gone: nobody would ever stop it
        co_return std::shared_ptr<MediaTrack>();
    }
    // Listed from here until publishing ends, so that a switch-off, the teardown or the destructor
    // can find and stop a capture that has no publication yet.
    m_ownedTracks.append(track);
    if (!isCurrent()) {
        co_await stopTrackQuietly(track);
        if (self)
            m_ownedTracks.removeOne(track);
        co_return std::shared_ptr<MediaTrack>();
    }
    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block, and the track must be stopped before the failure is thrown on.
    std::exception_ptr failure;
    try {
        co_await m_room->publishTrack(track);
    } catch (...) {
        failure = std::current_exception();
    }
    // Handled before the test of self, so that a failed publish stops its track even when the room
    // has been destroyed meanwhile.
    if (failure) {
        co_await stopTrackQuietly(track);
        if (self)
            m_ownedTracks.removeOne(track);
        std::rethrow_exception(failure);
    }
    if (!self) {
        co_await stopTrackQuietly(track);
        co_return std::shared_ptr<MediaTrack>();
    }
    // A newer request may have arrived during publishing. The null result tells the caller that
    // this capture was not kept.
    if (!isCurrent()) {
        co_await stopTrackQuietly(track);
        if (self)
            m_ownedTracks.removeOne(track);
        co_return std::shared_ptr<MediaTrack>();
    }
    // From here the capture is found through its publication, so the list of unpublished ones lets
    // it go.
    m_ownedTracks.removeOne(track);
    co_return track;
}

// The stopped tracks stay in m_ownedTracks; the publishOwnedCapture call that added a track also
// removes it when it resumes and finds its request outdated.
QCoro::Task<> LiveKitGazeboMediaRoom::stopPendingCaptures(TrackFilter filter)
{
    std::vector<QCoro::Task<>> stops;
    for (const auto &track : std::as_const(m_ownedTracks)) {
        if (filter(*track))
            stops.push_back(stopTrackQuietly(track));
    }
    co_await stopLocalCaptureOperations(std::move(stops));
}

// Takes the local track of each audio publication whatever its source, and holds the pointers in a
// list so the tracks outlive their publications during the stop.
QCoro::Task<> LiveKitGazeboMediaRoom::stopLocalAudioCapture()
{
    QList<std::shared_ptr<MediaTrack>> tracks;
    if (const auto local = m_room->localParticipant()) {
        for (const MediaTrackPublication &publication : local->audioPublications()) {
            if (publication.track && publication.track->isLocal())
                tracks.append(publication.track);
        }
    }
    co_await stopLocalCaptureOperations(stopsOf(tracks));
}

QCoro::Task<> LiveKitGazeboMediaRoom::stopLocalScreenCapture()
{
    QList<std::shared_ptr<MediaTrack>> tracks;
    if (const auto local = m_room->localParticipant()) {
        for (const MediaTrackPublication &publication : local->videoPublications()) {
            const bool screen = publication.source == MediaTrackSource::screenShareVideo
                                || publication.source == MediaTrackSource::screenShareAudio;
            if (screen && publication.track && publication.track->isLocal())
                tracks.append(publication.track);
        }
    }
    co_await stopLocalCaptureOperations(stopsOf(tracks));
}

QCoro::Task<> LiveKitGazeboMediaRoom::switchMicrophoneOffQuietly()
{
    co_await awaitQuietly(m_room->switchMicrophoneOff());
}

QCoro::Task<> LiveKitGazeboMediaRoom::switchScreenShareOffQuietly()
{
    co_await awaitQuietly(m_room->switchScreenShareOff());
}

QCoro::Task<> LiveKitGazeboMediaRoom::setMicrophoneEnabled(bool enabled)
{
    // Only switching on is refused after retirement; switching off stays allowed, so late cleanup
    // calls do not fail here.
    if (m_retired && enabled)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is retired"));
    // Raised before the first wait, which makes each earlier microphone request outdated at once.
    // The wish is stored beside it because an outdated request must know whether the newest one
    // wants the microphone on.
    const quint64 request = ++m_microphoneGeneration;
    m_microphoneWanted = enabled;
    if (!m_room->localParticipant())
        throw GazeboMediaStateException(QStringLiteral("Local participant unavailable"));
    QPointer<LiveKitGazeboMediaRoom> self(this);
    const RequestTest isCurrent = [this, request] { return microphoneRequestIsCurrent(request); };

    if (enabled) {
        const bool usable = co_await hasUsableAudioInput();
        if (!self)
            co_return;
        if (!usable)
            throw GazeboMicrophoneUnavailable();
        bool alreadyOn = false;
        if (isCurrent()) {
            const auto local = m_room->localParticipant();
            const auto microphone = local ? microphonePublicationOf(*local) : std::nullopt;
            // A working microphone is kept, so switching on twice does not interrupt the sound. A
            // muted, ended or trackless publication is removed first, so the new capture does not
            // join an old one.
            if (microphone && !microphone->muted && microphone->track
                && microphone->track->isActive()) {
                alreadyOn = true;
            } else if (microphone) {
                co_await m_room->removePublication(microphone->sid);
                if (!self)
                    co_return;
            }
        }
        // Tested again because removing the old publication waited. The returned track is not
        // needed: the currency test further down decides how the request ends.
        if (!alreadyOn && isCurrent()) {
            co_await publishOwnedCapture(
                m_client.createAudioTrack(m_room->options().defaultAudioCapture), isCurrent);
            if (!self)
                co_return;
        }
    } else {
        // Covers both places a capture can be: still being published, or already attached to the
        // local participant. Both stops run together before the client is told to switch off.
        std::vector<QCoro::Task<>> stops;
        stops.push_back(stopPendingCaptures(
            [](const MediaTrack &track) { return track.kind() == MediaTrackKind::audio; }));
        stops.push_back(stopLocalAudioCapture());
        co_await stopLocalCaptureOperations(std::move(stops));
        if (!self)
            co_return;
        // If a newer request has taken over, the publication is left to it, so this older
        // switch-off cannot silence a microphone that was just turned on.
        if (isCurrent()) {
            co_await m_room->switchMicrophoneOff();
            if (!self)
                co_return;
        }
    }

    if (isCurrent()) {
        if (enabled)
            startSpeakingDetection();
        else
            stopSpeakingDetection(false);
        emitEvent(GazeboMediaEvent::changedEvent(participants()));
    } else if (m_retired || !m_microphoneWanted) {
        // An outdated request may have switched the microphone on after the newest wish (off)
        // was carried out: undo that, unless a newer wish wants it on again.
        co_await stopLocalAudioCapture();
        // Tested once more because a switch-on may have arrived during the stop. The switch-off is
        // spawned, so the outdated request neither waits for it nor fails with it.
        if (self && (m_retired || !m_microphoneWanted))
            spawn(switchMicrophoneOffQuietly());
    }
}

QCoro::Task<> LiveKitGazeboMediaRoom::setScreenShareEnabled(bool enabled,
                                                            std::optional<QString> sourceId)
{
    if (m_retired && enabled)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is retired"));
    if (!m_room->localParticipant())
        throw GazeboMediaStateException(QStringLiteral("Local participant unavailable"));
    const quint64 request = ++m_screenShareGeneration;
    m_screenShareWanted = enabled;
    QPointer<LiveKitGazeboMediaRoom> self(this);

    if (enabled) {
        co_await publishScreen(screenShareCaptureOptions(std::move(sourceId)), request);
        if (!self)
            co_return;
    } else {
        std::vector<QCoro::Task<>> stops;
        stops.push_back(stopPendingCaptures([](const MediaTrack &track) {
            return track.kind() == MediaTrackKind::video && track.isLocal();
        }));
        stops.push_back(stopLocalScreenCapture());
        co_await stopLocalCaptureOperations(std::move(stops));
        if (!self)
            co_return;
        // A higher number means a newer request now owns the share, so the switch-off is skipped.
        // Retirement raises the number too but does not count as superseding, and the switch-off
        // is then still carried out.
        const bool superseded = !m_retired && request != m_screenShareGeneration;
        if (!superseded) {
            co_await m_room->switchScreenShareOff();
            if (!self)
                co_return;
            // Forgets the finished capture, so a later request for a source is not compared with a
            // share that has ended.
            m_screenCapture.reset();
            m_screenCaptureSource.reset();
        }
    }
    if (!m_retired && request == m_screenShareGeneration)
        emitEvent(GazeboMediaEvent::changedEvent(participants()));
}

QCoro::Task<> LiveKitGazeboMediaRoom::publishScreen(ScreenShareCaptureOptions settings,
                                                    quint64 request)
{
    QPointer<LiveKitGazeboMediaRoom> self(this);
    const RequestTest isCurrent = [this, request] { return screenShareRequestIsCurrent(request); };
    const auto local = m_room->localParticipant();
    if (const auto running = local ? screenPublicationOf(*local) : std::nullopt) {
        const bool live = !running->muted && running->track && running->track->isActive();
        // A running capture is kept when no source or its own source is asked for; another
        // source replaces it, so the person shows what they picked.
        const bool sameSource = !settings.sourceId
                                || (running->track == m_screenCapture
                                    && m_screenCaptureSource == settings.sourceId);
        // With "A" running and recorded, a request for "A" or for no source returns here, while
        // "B" goes on to replace it. A capture started without a source has none recorded, so
        // asking for "A" replaces it.
        if (live && sameSource)
            co_return;
        co_await m_room->removePublication(running->sid);
        if (!self || !isCurrent())
            co_return;
    }
    // Copied first because settings is moved into the track creation in the next statement.
    const std::optional<QString> source = settings.sourceId;
    const std::shared_ptr<MediaTrack> published = co_await publishOwnedCapture(
        m_client.createScreenShareTrack(std::move(settings)), isCurrent);
    if (!self)
        co_return;
    // Null means the request was outdated, so the recorded capture and source are left to the
    // request that replaced it.
    if (published) {
        m_screenCapture = published;
        m_screenCaptureSource = source;
    }
    if (isCurrent())
        co_return;
    // An outdated request cleans up only if sharing is no longer wanted; when a newer request
    // wants it on, stopping here could end that request's capture.
    if (m_retired || !m_screenShareWanted) {
        co_await stopLocalScreenCapture();
        if (self && (m_retired || !m_screenShareWanted))
            spawn(switchScreenShareOffQuietly());
    }
}

void LiveKitGazeboMediaRoom::startSpeakingDetection()
{
    // Starts afresh after each switch-on, with the first sample taken at once instead of one
    // period later. With punctual ticks, the samples from 0 to 375 ms only train the detector, and
    // the one at 450 ms is the first to be judged.
    m_levelTimer.cancel();
    m_detector.reset();
    m_speaking = false;
    spawn(sampleLevel(), "sample the microphone level");
    m_levelTimer = m_clock.periodic(kLevelSamplePeriod, this, [this] {
        spawn(sampleLevel(), "sample the microphone level");
    });
}

void LiveKitGazeboMediaRoom::stopSpeakingDetection(std::optional<bool> speaking)
{
    m_levelTimer.cancel();
    m_detector.reset();
    m_speaking = speaking;
    // Brings a displayed level back to zero, since no further sample will do so once the timer is
    // cancelled.
    emitEvent(GazeboMediaEvent::audioLevelEvent(0.0));
}

QCoro::Task<> LiveKitGazeboMediaRoom::sampleLevel()
{
    // A tick that finds a reading in flight is skipped, not queued: if one reading takes 200 ms,
    // the ticks at 75 and 150 ms return here.
    if (m_disposed || m_sampling || m_eventsClosed)
        co_return;
    m_sampling = true;
    QPointer<LiveKitGazeboMediaRoom> self(this);
    try {
        std::shared_ptr<MediaTrack> track;
        if (const auto local = m_room->localParticipant()) {
            const auto audio = local->audioPublications();
            if (!audio.isEmpty() && audio.first().track && audio.first().track->isLocal())
                track = audio.first().track;
        }
        std::optional<double> level;
        if (track)
            level = co_await track->senderAudioLevel();
        if (!self)
            co_return;
        if (!m_disposed && !m_eventsClosed) {
            if (!level) {
                // No reading is different from silence: the unset value makes participants fall
                // back to the client's speaking flag.
                m_speaking.reset();
            } else {
                const double clamped = std::clamp(*level, 0.0, 1.0);
                emitEvent(GazeboMediaEvent::audioLevelEvent(clamped));
                const bool speaking = m_detector.sample(m_clock.now(), clamped);
                // An unset m_speaking differs from both true and false, so the first reading after
                // a gap sends the rows again even when the person is silent.
                if (self && m_speaking != speaking) {
                    m_speaking = speaking;
                    emitEvent(GazeboMediaEvent::changedEvent(participants()));
                }
            }
        }
    } catch (...) {
        // A failed reading is treated like a missing one, and the next tick tries again.
        if (self)
            m_speaking.reset();
    }
    if (self)
        m_sampling = false;
}

QCoro::Task<> LiveKitGazeboMediaRoom::stopAndUnpublish()
{
    // Set before any stop begins, so a request that wakes up during the teardown finds itself
    // outdated and stops its own capture.
    m_retired = true;
    ++m_microphoneGeneration;
    ++m_screenShareGeneration;
    m_microphoneWanted = false;
    m_screenShareWanted = false;
    // Started before the participant test because a capture can be waiting to be published when
    // there is no local participant.
    QCoro::Task<> pending = stopPendingCaptures([](const MediaTrack &) { return true; });
    stopSpeakingDetection(false);
    if (!m_room->localParticipant()) {
        co_await pending;
        co_return;
    }
    std::vector<QCoro::Task<>> stops;
    stops.push_back(std::move(pending));
    stops.push_back(stopLocalAudioCapture());
    stops.push_back(stopLocalScreenCapture());
    stops.push_back(m_room->switchScreenShareOff());
    stops.push_back(m_room->switchMicrophoneOff());
    // All five operations are already running, so a failing stop does not keep the switch-offs
    // from being tried; the first failure is reported after the last has ended.
    co_await stopLocalCaptureOperations(std::move(stops));
}

QCoro::Task<> LiveKitGazeboMediaRoom::dispose()
{
    if (m_disposed)
        co_return;
    // Set before anything else, so that a repeated call returns at once, without waiting for the
    // first, and the events raised by the teardown below are dropped.
    m_disposed = true;
    // Not awaited, and its failures are swallowed, so a slow or failing stop does not hold up
    // disposal. The task runs up to its first wait right here, which starts the stops before the
    // client room is disposed.
    if (!m_retired)
        spawn(awaitQuietly(stopAndUnpublish()));
    stopSpeakingDetection(false);
    m_listener.clear();
    m_eventsClosed = true;
    co_await m_room->dispose();
}

} // namespace quillora
