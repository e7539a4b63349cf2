// Lifecycle of WebRtcMediaRoom: connect, resume, disconnect and end, publishing and mutes.

#include "features/gazebos/call/media/webrtc_media_room.h"

#include "core/async/completer.h"
#include "core/async/spawn.h"
#include "features/gazebos/call/media/media_engine.h"
#include "features/gazebos/call/media/media_signal_connection.h"
#include "features/gazebos/call/media/media_signal_names.h"
#include "features/gazebos/call/media_connect_exception.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <array>

namespace quillora {

Q_LOGGING_CATEGORY(lcMediaRoom, "quillora.media.room")

namespace sig = media::signal;
using namespace std::chrono_literals;

namespace {

constexpr Duration kJoinLimit = 15s;
constexpr Duration kPublishLimit = 10s;
constexpr int kPrewarmLimitMs = 3000;
constexpr int kDefaultPingInterval = 5;  // seconds, when the server names none
constexpr int kDefaultPingTimeout = 15;
// Waits before each resume attempt, all within kReconnectWindow.
constexpr std::array<Duration, 6> kResumeDelays{0s, 500ms, 1s, 2s, 4s, 6s};
// How often a resumed room looks whether a failed media transport works again.
constexpr Duration kTransportPoll = 250ms;

// For calls that the room's state or the argument rules out, and for publishes that get no result.
// Failures to connect use MediaConnectException instead.
class StateException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

WebRtcMediaRoom::WebRtcMediaRoom(MediaRoomOptions options, QNetworkAccessManager &network,
                                 Clock &clock, MediaHardware &hardware, MediaEngine *engine,
                                 QObject *parent)
    : MediaClientRoom(parent), m_options(std::move(options)), m_network(network), m_clock(clock),
      m_hardware(hardware), m_engine(engine)
{
}

WebRtcMediaRoom::~WebRtcMediaRoom()
{
    // Set before `end`, so anything the teardown triggers can no longer emit an event from a
    // half-destroyed room.
    m_disposed = true;
    end(QString(), false);
}

// An event names only its kind and, for a disconnect, the reason. Listeners read the new state
// back through `localParticipant` and `remoteParticipants`, so the state has to be updated before
// this is called.
void WebRtcMediaRoom::emitEvent(MediaClientEventKind kind, QString reason)
{
    if (m_disposed)
        return;
    MediaClientEvent event;
    event.kind = kind;
    event.disconnectReason = std::move(reason);
    emit clientEvent(event);
}

// A warm-up that reports no failure: an error or a timeout also finishes the reply, and neither is
// looked at.
QCoro::Task<> WebRtcMediaRoom::prepareConnection(QString url, QString token)
{
    const MediaSignalAddress address = MediaSignalAddress::fromTicket(url, token);
    QNetworkRequest request(address.baseHttpUrl());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kPrewarmLimitMs);
    QNetworkReply *reply = m_network.head(request);
    Completer<> finished;
    connect(reply, &QNetworkReply::finished, reply, [finished]() mutable { finished.complete(); });
    auto done = finished.future();
    // No member is used after the wait, so the room may be gone by then.
    co_await done;
    // Only the name lookup and the TLS session matter; the answer itself does not.
    reply->deleteLater();
}

// The connection is made once and reused by every later connect and resume, which is why the
// callbacks are set only here.
void WebRtcMediaRoom::attachSignalling()
{
    if (m_signal)
        return;
    m_signal = new MediaSignalConnection(m_network, m_clock, this);
    m_signal->onMessage = [this](const sig::SignalResponse &response) { onSignal(response); };
    m_signal->onLost = [this] {
        // While reconnecting, a loss is left to the running loop, which sees it as a failed
        // attempt or a closed socket; a second loop must not start.
        if (m_state == State::connected)
            startReconnecting();
    };
}

// Joins the room and returns once the join has been applied. An attempt overtaken by `end` or by a
// newer connect fails as cancelled, whatever its socket reported.
QCoro::Task<> WebRtcMediaRoom::connectToRoom(QString url, QString token)
{
    if (m_disposed)
        throw StateException("the media room is disposed");
    // An ended room may connect again; a disposed one may not.
    if (m_state != State::idle && m_state != State::ended)
        throw StateException("the media room is already connecting or connected");
    MediaSignalAddress address = MediaSignalAddress::fromTicket(url, token);
    // Each connect, reconnect and end raises the number. A coroutine keeps its own copy and
    // compares it after every wait: a difference means the room has moved on, and its state is no
    // longer this coroutine's to change.
    const quint64 generation = ++m_generation;
    m_state = State::connecting;
    m_address = address;
    attachSignalling();
    MediaJoinParameters parameters;
    parameters.autoSubscribe = true;
    QPointer self(this);
    qCInfo(lcMediaRoom) << "connecting to" << address.describe();

    sig::SignalResponse first;
    try {
        first = co_await m_signal->open(address, parameters, kJoinLimit);
    } catch (...) {
        // Only the attempt that still owns the room puts it back to idle; after an `end` the state
        // has to stay ended.
        if (self && m_generation == generation)
            m_state = State::idle;
        if (!self || m_generation != generation)
            throw MediaConnectException(std::nullopt, MediaConnectFailureReason::cancelled,
                                        QStringLiteral("the connect was cancelled"));
        throw;
    }
    // The answer can also arrive just as the room ends, so success needs the same check as
    // failure.
    if (!self || m_disposed || m_generation != generation) {
        throw MediaConnectException(std::nullopt, MediaConnectFailureReason::cancelled,
                                    QStringLiteral("the connect was cancelled"));
    }
    // The server may answer the join by sending the client away; its reason becomes the message of
    // the exception.
    if (first.has_leave()) {
        m_signal->close();
        m_state = State::idle;
        throw MediaConnectException(std::nullopt, MediaConnectFailureReason::leaveRequest,
                                    disconnectReasonName(first.leave().reason()));
    }
    if (!first.has_join()) {
        m_signal->close();
        m_state = State::idle;
        throw MediaConnectException(std::nullopt, MediaConnectFailureReason::internalError,
                                    QStringLiteral("the media server did not answer the join"));
    }
    // Applied while still connecting, so a transport failure reported from here does not start a
    // reconnect. The participants are in place before the state says connected.
    applyJoin(first.join());
    m_state = State::connected;
    // The local participant is not in `m_remotes`, hence the one added.
    qCInfo(lcMediaRoom) << "connected; participants:" << m_remotes.size() + 1;
    // One event for each participant who was already there, as if each had just arrived.
    for (const Remote &remote : std::as_const(m_remotes)) {
        Q_UNUSED(remote);
        emitEvent(MediaClientEventKind::participantConnected);
    }
}

// Replaces the identity, participants, ICE servers and ping settings with the server's snapshot
// and, given an engine, creates the peer session. A resume does not come through here, so existing
// participants and peers survive it.
void WebRtcMediaRoom::applyJoin(const sig::JoinResponse &join)
{
    m_localSid = QString::fromStdString(join.participant().sid());
    m_localIdentity = QString::fromStdString(join.participant().identity());
    m_localName = QString::fromStdString(join.participant().name());
    m_remotes.clear();
    for (const sig::ParticipantInfo &info : join.other_participants()) {
        // The snapshot can still list someone who has just left.
        if (info.state() == sig::ParticipantInfo::DISCONNECTED)
            continue;
        Remote remote;
        remote.sid = QString::fromStdString(info.sid());
        remote.identity = QString::fromStdString(info.identity());
        remote.name = QString::fromStdString(info.name());
        remote.version = info.version();
        for (const sig::TrackInfo &track : info.tracks())
            remote.tracks.append(track);
        m_remotes.append(std::move(remote));
    }
    m_iceServers.clear();
    for (const sig::ICEServer &server : join.ice_servers())
        m_iceServers.append(server);
    // Zero or less counts as not given: a server that sends 0 and 0 gets a ping every 5 s with a
    // 15 s timeout. Both are stored because a resume has to start the pings again.
    m_pingInterval = join.ping_interval() > 0 ? join.ping_interval() : kDefaultPingInterval;
    m_pingTimeout = join.ping_timeout() > 0 ? join.ping_timeout() : kDefaultPingTimeout;
    startPing(m_pingInterval, m_pingTimeout);
    // Without an engine `m_peers` stays empty, which the rest of the room reads as signalling
    // only.
    if (m_engine) {
        m_peers = m_engine->createSession(m_iceServers, m_options);
        // ICE candidates go out one at a time as they are found, each marked with the transport it
        // belongs to.
        m_peers->onLocalCandidate = [this](sig::SignalTarget target, const QString &candidate) {
            sig::SignalRequest request;
            request.mutable_trickle()->set_candidateinit(candidate.toStdString());
            request.mutable_trickle()->set_target(target);
            send(request);
        };
        m_peers->onRemoteTrack = [this](const QString &sid,
                                        std::shared_ptr<WebRtcRemoteTrack> track) {
            onRemoteTrack(sid, std::move(track));
        };
        m_peers->onFailed = [this] {
            // The same entry as a lost socket. Whichever is noticed first changes the state, and
            // the other is then ignored.
            if (m_state == State::connected)
                startReconnecting();
        };
    }
}

void WebRtcMediaRoom::startPing(int intervalSeconds, int timeoutSeconds)
{
    if (m_signal)
        m_signal->startPing(std::chrono::seconds(intervalSeconds),
                            std::chrono::seconds(timeoutSeconds));
}

// False when there is no open connection; the request is then dropped, not kept.
bool WebRtcMediaRoom::send(const sig::SignalRequest &request)
{
    return m_signal && m_signal->send(request);
}

void WebRtcMediaRoom::stopLocalTracks()
{
    for (const LocalPublication &publication : std::as_const(m_published))
        publication.track->stopNow();
}

// Fails every publish still waiting for the server, so no caller hangs on a room that has ended.
void WebRtcMediaRoom::failPendingPublishes()
{
    // The list is emptied before any waiter is completed, because a waiter that resumes at once
    // could change the list being walked.
    const auto pending = std::move(m_pendingPublishes);
    m_pendingPublishes.clear();
    for (const auto &publish : pending) {
        publish->deadline.cancel();
        publish->published.completeError(
            StateException("the media room ended before the track was published"));
    }
}

// The one way out of every live state, used by disconnect, dispose, the destructor and a failed
// reconnect. It may be called repeatedly: a second call finds nothing live and emits nothing.
void WebRtcMediaRoom::end(const QString &reason, bool notify)
{
    // Read before the state is overwritten; it decides whether a disconnect is worth reporting.
    const bool wasLive = m_state == State::connected || m_state == State::reconnecting
                         || m_state == State::connecting;
    // Makes every waiting connect or reconnect coroutine give up when it wakes.
    ++m_generation;
    m_state = State::ended;
    if (m_signal)
        m_signal->close();
    if (m_peers) {
        m_peers->close();
        m_peers.reset();
        m_subscriberOffers.clear();
    }
    failPendingPublishes();
    // Has to come before the clear below, since it walks `m_published` to find the tracks.
    stopLocalTracks();
    m_published.clear();
    for (Remote &remote : m_remotes) {
        // Received tracks are shared, so another holder may keep one; it is told of the end before
        // the room lets go.
        for (const auto &track : std::as_const(remote.received))
            track->end();
    }
    m_remotes.clear();
    m_localSpeaking = false;
    // Sent last, when the room is already empty and a listener that reads it sees the final state.
    if (notify && wasLive)
        emitEvent(MediaClientEventKind::disconnected, reason);
}

// Says goodbye first, because `end` closes the socket the message needs. During a connect no leave
// is sent; the pending `connectToRoom` then fails as cancelled.
QCoro::Task<> WebRtcMediaRoom::disconnectFromRoom()
{
    if (m_state == State::connected || m_state == State::reconnecting) {
        sig::SignalRequest request;
        request.mutable_leave()->set_reason(sig::CLIENT_INITIATED);
        request.mutable_leave()->set_action(sig::LeaveRequest::DISCONNECT);
        send(request);
    }
    end(QStringLiteral("clientInitiated"), true);
    co_return;
}

// Ends the room for good and without an event. Further calls return at once, and later connects
// are refused.
QCoro::Task<> WebRtcMediaRoom::dispose()
{
    if (m_disposed)
        co_return;
    if (m_state == State::connected || m_state == State::reconnecting) {
        sig::SignalRequest request;
        request.mutable_leave()->set_reason(sig::CLIENT_INITIATED);
        send(request);
    }
    m_disposed = true;
    end(QString(), false);
}

QCoro::Task<> WebRtcMediaRoom::startAudio()
{
    // A desktop plays without a user gesture: playback is always allowed.
    co_return;
}

// Entered when signalling or the media transport fails. The check lets only the first report
// through.
void WebRtcMediaRoom::startReconnecting()
{
    if (m_state != State::connected)
        return;
    m_state = State::reconnecting;
    // A fresh number ties the loop to this outage, so an `end` during it stops the loop at its
    // next check.
    const quint64 generation = ++m_generation;
    qCInfo(lcMediaRoom) << "connection lost; resuming";
    emitEvent(MediaClientEventKind::reconnecting);
    spawn(reconnectLoop(generation), "resume a media room");
}

// Tries to resume signalling with growing pauses until it works, the window closes or the delays
// run out; the last two end the room. A resume counts only when the media transport works as well.
QCoro::Task<> WebRtcMediaRoom::reconnectLoop(quint64 generation)
{
    QPointer self(this);
    const Instant giveUpAt = m_clock.now() + kReconnectWindow;
    for (const Duration delay : kResumeDelays) {
        if (delay > Duration::zero())
            co_await m_clock.sleep(delay);
        if (!self || m_generation != generation)
            co_return;
        // Measured after the pause, which may itself have used up the window.
        const Duration left = giveUpAt - m_clock.now();
        if (left <= Duration::zero())
            break;
        // An attempt gets 5 s at most and less near the end: with 3 s left it gets 3 s, so it
        // cannot run past the window.
        const bool resumed = co_await resumeOnce(generation, std::min<Duration>(left, 5s));
        if (!self || m_generation != generation)
            co_return;
        if (resumed) {
            // Given the shared end of the window rather than a limit of its own, so waiting for
            // media does not extend the outage.
            const bool mediaBack = co_await awaitMediaTransport(generation, giveUpAt);
            if (!self || m_generation != generation)
                co_return;
            if (!mediaBack) {
                // Signalling lost again while waiting: another attempt, time permitting.
                if (!m_signal->isOpen())
                    continue;
                qCWarning(lcMediaRoom) << "the media connection failed and did not come back "
                                          "within the reconnect window";
                break;
            }
            m_state = State::connected;
            qCInfo(lcMediaRoom) << "resumed";
            // Offers the local tracks again, now that the new signalling connection can carry the
            // exchange.
            if (m_peers)
                renegotiatePublisher(true);
            emitEvent(MediaClientEventKind::reconnected);
            co_return;
        }
    }
    qCInfo(lcMediaRoom) << "could not resume within the reconnect window";
    // Reached when the delays or the window are used up. Listeners get a disconnected event with
    // the reason "signalClose".
    end(disconnectReasonName(sig::SIGNAL_CLOSE), true);
}

// True at once when nothing has failed, or when there is no peer session to wait for. On false the
// caller looks at the socket: closed means another attempt, open means the time is up.
QCoro::Task<bool> WebRtcMediaRoom::awaitMediaTransport(quint64 generation, Instant giveUpAt)
{
    // The media engine cannot restart ICE, so a failed transport is not renewed by the resume:
    // it comes back only if its own checks succeed again. Until then the call has no media,
    // and saying "reconnected" would be false; past the window the room ends instead.
    QPointer self(this);
    bool waiting = false;
    while (m_peers && m_peers->transportFailed()) {
        if (!waiting) {
            qCInfo(lcMediaRoom) << "signalling resumed; waiting for the failed media connection";
            waiting = true;
        }
        const Duration left = giveUpAt - m_clock.now();
        // The socket is polled here because its loss callback does nothing while the room is
        // reconnecting.
        if (left <= Duration::zero() || !m_signal->isOpen())
            co_return false;
        // Never sleeps past the window: with 100 ms left it waits 100 ms, not 250.
        co_await m_clock.sleep(std::min<Duration>(left, kTransportPoll));
        if (!self || m_generation != generation)
            co_return false;
    }
    co_return true;
}

// One attempt to take up the old session on a new socket. Each failure becomes false, so the loop
// alone decides whether to try again.
QCoro::Task<bool> WebRtcMediaRoom::resumeOnce(quint64 generation, Duration limit)
{
    QPointer self(this);
    MediaJoinParameters parameters;
    parameters.autoSubscribe = true;
    // Both values are needed: the flag asks for a resume instead of a new join, and the sid says
    // whose session it is.
    parameters.reconnect = true;
    parameters.participantSid = m_localSid;
    sig::SignalResponse first;
    try {
        first = co_await m_signal->open(*m_address, parameters, limit);
    } catch (const std::exception &failure) {
        Q_UNUSED(failure);
        co_return false;
    }
    if (!self || m_generation != generation)
        co_return false;
    // Any other first message, a leave or a fresh join included, means the old session was not
    // resumed. The socket is closed so that the next attempt starts clean.
    if (!first.has_reconnect()) {
        m_signal->close();
        co_return false;
    }
    // An empty list means no change; the servers from the join stay in use.
    if (first.reconnect().ice_servers_size() > 0) {
        m_iceServers.clear();
        for (const sig::ICEServer &server : first.reconnect().ice_servers())
            m_iceServers.append(server);
    }
    // Opening a new socket cancelled the old ping timers, and the reconnect answer is not read for
    // new ping values, so those from the join are used.
    startPing(m_pingInterval, m_pingTimeout);
    co_return true;
}

// Also answers while reconnecting, so the local participant does not vanish during a short outage.
std::optional<MediaParticipant> WebRtcMediaRoom::localParticipant() const
{
    if (m_state != State::connected && m_state != State::reconnecting)
        return std::nullopt;
    MediaParticipant local;
    local.identity = m_localIdentity;
    local.name = m_localName;
    local.speaking = m_localSpeaking;
    for (const LocalPublication &publication : m_published) {
        local.publications.append(MediaTrackPublication{publication.sid,
                                                        publication.track->kind(),
                                                        publication.track->source(),
                                                        publication.muted, publication.track});
    }
    return local;
}

QList<MediaParticipant> WebRtcMediaRoom::remoteParticipants() const
{
    QList<MediaParticipant> out;
    for (const Remote &remote : m_remotes) {
        MediaParticipant participant;
        participant.identity = remote.identity;
        participant.name = remote.name;
        participant.speaking = remote.speaking;
        for (const sig::TrackInfo &info : remote.tracks) {
            // A track that yields no publication is left out instead of appearing as an empty
            // entry.
            if (auto publication = remotePublication(remote, info))
                participant.publications.append(*publication);
        }
        out.append(std::move(participant));
    }
    return out;
}

// The pointer leads into `m_published` and is good only until that list changes; null when the sid
// is not there.
WebRtcMediaRoom::LocalPublication *WebRtcMediaRoom::localPublication(const QString &sid)
{
    for (LocalPublication &publication : m_published) {
        if (publication.sid == sid)
            return &publication;
    }
    return nullptr;
}

// Announces the track over signalling, waits for the server to give it a sid, and only then adds
// it to the peer session. Throws if the room is not connected, the track is unsuitable or stopped,
// or no answer comes within 10 s.
QCoro::Task<> WebRtcMediaRoom::publishTrack(std::shared_ptr<MediaTrack> track)
{
    // A remote track, or a local one of another implementation, gives null here.
    auto local = std::dynamic_pointer_cast<WebRtcLocalTrack>(track);
    if (!local)
        throw StateException("only this client's local tracks can be published");
    if (m_state != State::connected)
        throw StateException("the media room is not connected");
    if (!local->isActive())
        throw StateException("the track is stopped");

    sig::SignalRequest request;
    sig::AddTrackRequest *add = request.mutable_add_track();
    // The client's own id goes into both the request and the pending entry, because the sid does
    // not exist until the server answers.
    add->set_cid(local->cid().toStdString());
    add->set_source(signalSourceOf(local->source()));
    if (local->kind() == MediaTrackKind::audio) {
        add->set_type(sig::AUDIO);
        add->set_name("microphone");
        // The protocol asks the opposite question: dtx switched on in the options is sent as
        // false.
        add->set_disable_dtx(!m_options.audioPublish.dtx);
        add->set_disable_red(true); // one Opus stream, no redundancy
    } else {
        add->set_type(sig::VIDEO);
        add->set_name("screen");
        add->set_width(uint32_t(m_options.defaultScreenShare.width));
        add->set_height(uint32_t(m_options.defaultScreenShare.height));
    }
    auto pending = std::make_shared<PendingPublish>();
    pending->cid = local->cid();
    // A strong pointer here would make the entry own itself through its timer.
    std::weak_ptr<PendingPublish> weakPending = pending; // the timer lives in the publish
    pending->deadline = m_clock.singleShot(kPublishLimit, this, [weakPending] {
        if (const auto pending = weakPending.lock())
            pending->published.completeError(
            StateException("the media server did not publish the track in time"));
    });
    // Listed before sending, so the entry is in place whenever the answer comes; a send that fails
    // takes it out again.
    m_pendingPublishes.append(pending);
    if (!send(request)) {
        m_pendingPublishes.removeOne(pending);
        throw StateException("the signalling connection is not open");
    }
    QPointer self(this);
    auto answer = pending->published.future();
    const sig::TrackInfo info = co_await answer;
    // The room went away during the wait: there is no list left to add to and nobody to notify.
    if (!self || m_disposed)
        co_return;
    m_pendingPublishes.removeOne(pending);
    // The user may have stopped the track while the server was answering; it must not appear as
    // published.
    if (!local->isActive())
        throw StateException("the track was stopped while publishing");
    m_published.append(LocalPublication{QString::fromStdString(info.sid()), local, info.muted()});
    // Adding a track changes what is being sent, so a new offer has to follow.
    if (m_peers) {
        m_peers->addTrack(local);
        renegotiatePublisher(false);
    }
    emitEvent(MediaClientEventKind::localTrackPublished);
}

// Stops the track, takes it out of the peer session and emits an event. An unknown sid does
// nothing, so a repeated call is harmless.
QCoro::Task<> WebRtcMediaRoom::unpublish(QString sid)
{
    for (qsizetype i = 0; i < m_published.size(); ++i) {
        if (m_published[i].sid != sid)
            continue;
        // Taken out of the list first, so listeners of the event no longer see it. The return
        // below ends the loop, whose index no longer fits the shortened list.
        const LocalPublication publication = m_published.takeAt(i);
        publication.track->stopNow();
        if (m_peers) {
            m_peers->removeTrack(publication.track->cid());
            renegotiatePublisher(false);
        }
        emitEvent(MediaClientEventKind::localTrackUnpublished);
        co_return;
    }
}

QCoro::Task<> WebRtcMediaRoom::removePublication(QString sid)
{
    co_await unpublish(std::move(sid));
}

void WebRtcMediaRoom::sendMute(const QString &sid, bool muted)
{
    sig::SignalRequest request;
    request.mutable_mute()->set_sid(sid.toStdString());
    request.mutable_mute()->set_muted(muted);
    send(request);
}

// Mutes instead of unpublishing, so the track keeps its sid. Publications already muted are
// skipped and cause no second message or event.
QCoro::Task<> WebRtcMediaRoom::switchMicrophoneOff()
{
    for (LocalPublication &publication : m_published) {
        if (publication.track->source() != MediaTrackSource::microphone || publication.muted)
            continue;
        publication.muted = true;
        // The capture is silenced before the server is told; without a capture the mute is still
        // recorded and sent.
        if (LocalCapture *capture = publication.track->capture())
            capture->setMuted(true);
        sendMute(publication.sid, true);
        emitEvent(MediaClientEventKind::trackMuted);
    }
    co_return;
}

// Unlike the microphone, the screen is unpublished, its video and its audio alike.
QCoro::Task<> WebRtcMediaRoom::switchScreenShareOff()
{
    // The sids are collected first because `unpublish` removes entries from the list that would
    // otherwise be walked.
    QStringList sids;
    for (const LocalPublication &publication : std::as_const(m_published)) {
        if (publication.track->source() == MediaTrackSource::screenShareVideo
            || publication.track->source() == MediaTrackSource::screenShareAudio)
            sids.append(publication.sid);
    }
    for (const QString &sid : std::as_const(sids))
        co_await unpublish(sid);
}

std::optional<QString> WebRtcMediaRoom::selectedAudioInputId() const
{
    return m_hardware.selectedAudioInputId();
}

std::optional<QString> WebRtcMediaRoom::selectedAudioOutputId() const
{
    return m_hardware.selectedAudioOutputId();
}

QCoro::Task<> WebRtcMediaRoom::switchAudioInput(MediaDeviceInfo device)
{
    // The live microphone moves first: an input that cannot start leaves the selection alone.
    for (const LocalPublication &publication : std::as_const(m_published)) {
        if (publication.track->source() != MediaTrackSource::microphone)
            continue;
        // A microphone publication without a capture has nothing to move and is passed over.
        if (LocalCapture *capture = publication.track->capture())
            capture->switchInput(device.deviceId);
    }
    m_hardware.selectAudioInput(device);
    m_options.defaultAudioCapture.deviceId = device.deviceId;
    co_return;
}

// Records the selection, then moves the playing output; without an engine only the selection
// changes.
QCoro::Task<> WebRtcMediaRoom::switchAudioOutput(MediaDeviceInfo device)
{
    m_hardware.selectAudioOutput(device);
    if (m_engine)
        m_engine->switchAudioOutput(device.deviceId);
    co_return;
}

// Has no effect without an engine, and the value is not kept for later.
void WebRtcMediaRoom::setPlaybackVolume(double volume)
{
    if (m_engine)
        m_engine->setPlaybackVolume(volume);
}

} // namespace quillora

#include "moc_webrtc_media_room.cpp"
