// The server's messages to WebRtcMediaRoom: participants and their tracks, mutes, speakers,
// publish answers, leaves and the two peer connections' negotiation.

#include "features/gazebos/call/media/webrtc_media_room.h"

#include "core/async/spawn.h"
#include "features/gazebos/call/media/media_engine.h"
#include "features/gazebos/call/media/media_signal_connection.h"
#include "features/gazebos/call/media/media_signal_names.h"

#include <QLoggingCategory>

#include <algorithm>

namespace quillora {

// Turns each message from the media server into changes of the room's state and events for its
// listeners. onSignal is the single way in and picks a handler by message kind. Participant, mute
// and speaker handlers compare the message with m_remotes, m_published and the speaking flags and
// report only differences. Publish answers wake a waiting publish through its completer, while
// offers, answers and candidates pass to the peer connections. A leave either starts the reconnect
// or ends the room. The handlers rely on the state check in onSignal and on running on the UI
// thread, as they take no locks.
Q_DECLARE_LOGGING_CATEGORY(lcMediaRoom)

namespace sig = media::signal;

void WebRtcMediaRoom::onSignal(const sig::SignalResponse &response)
{
    // Messages still count while reconnecting, but those that come before the room is connected or
    // after it ended are dropped, so no handler touches a room without its join data.
    if (m_disposed || (m_state != State::connected && m_state != State::reconnecting))
        return;
    switch (response.message_case()) {
    case sig::SignalResponse::kUpdate:
        onParticipantUpdate(response.update());
        return;
    case sig::SignalResponse::kSpeakersChanged:
        onSpeakersChanged(response.speakers_changed());
        return;
    case sig::SignalResponse::kMute:
        onServerMute(response.mute());
        return;
    case sig::SignalResponse::kTrackPublished:
        onTrackPublished(response.track_published());
        return;
    case sig::SignalResponse::kTrackUnpublished:
        onTrackUnpublished(response.track_unpublished());
        return;
    case sig::SignalResponse::kLeave:
        onLeave(response.leave());
        return;
    // The two connections are negotiated in opposite directions: the server offers on the
    // subscriber connection and answers on the publisher one.
    case sig::SignalResponse::kOffer:
        onSubscriberOffer(QString::fromStdString(response.offer().sdp()));
        return;
    case sig::SignalResponse::kAnswer:
        onPublisherAnswer(QString::fromStdString(response.answer().sdp()));
        return;
    case sig::SignalResponse::kTrickle:
        // A room without peer connections has nowhere to put a candidate and drops it.
        if (m_peers)
            m_peers->addRemoteCandidate(response.trickle().target(),
                                        QString::fromStdString(response.trickle().candidateinit()));
        return;
    default:
        return; // a message this client does not use
    }
}

// The pointer leads into m_remotes, so it holds only until that list changes. An unknown sid gives
// null.
WebRtcMediaRoom::Remote *WebRtcMediaRoom::remoteBySid(const QString &sid)
{
    for (Remote &remote : m_remotes) {
        if (remote.sid == sid)
            return &remote;
    }
    return nullptr;
}

// An update is partial: participants it does not mention stay as they are.
void WebRtcMediaRoom::onParticipantUpdate(const sig::ParticipantUpdate &update)
{
    for (const sig::ParticipantInfo &info : update.participants()) {
        const QString sid = QString::fromStdString(info.sid());
        if (sid == m_localSid) {
            // The server's view of this client: only a mute it imposed matters here.
            for (const sig::TrackInfo &track : info.tracks()) {
                LocalPublication *publication =
                    localPublication(QString::fromStdString(track.sid()));
                // Only the step from unmuted to muted is taken over; a track listed as unmuted
                // leaves a local mute in place.
                if (publication && track.muted() && !publication->muted) {
                    sig::MuteTrackRequest mute;
                    mute.set_sid(track.sid());
                    mute.set_muted(true);
                    // Going through onServerMute also mutes the capture, confirms to the server
                    // and emits the event, as for a direct mute request.
                    onServerMute(mute);
                }
            }
            continue;
        }
        qsizetype index = -1;
        for (qsizetype i = 0; i < m_remotes.size(); ++i) {
            if (m_remotes[i].sid == sid) {
                index = i;
                break;
            }
        }
        if (info.state() == sig::ParticipantInfo::DISCONNECTED) {
            // A participant that left before the room ever knew it needs no event.
            if (index >= 0)
                removeRemote(index);
            continue;
        }
        if (index < 0) {
            Remote remote;
            remote.sid = sid;
            remote.identity = QString::fromStdString(info.identity());
            remote.name = QString::fromStdString(info.name());
            remote.version = info.version();
            for (const sig::TrackInfo &track : info.tracks())
                remote.tracks.append(track);
            m_remotes.append(std::move(remote));
            // Tracks the newcomer already has are stored without trackPublished events, so
            // listeners must read them when participantConnected arrives.
            emitEvent(MediaClientEventKind::participantConnected);
            continue;
        }
        Remote &remote = m_remotes[index];
        // With version 5 held, 4 is skipped, while 5 and 6 are applied. A zero on either side
        // means there is nothing to compare, and the update is applied.
        if (info.version() != 0 && remote.version != 0 && info.version() < remote.version)
            continue; // an older picture than the one the room has
        remote.version = info.version();
        updateRemote(remote, info);
    }
}

// Compares the old and new track lists by sid. If A (unmuted) and B become A (muted) and C, B is
// reported unpublished first, then A muted and C published.
void WebRtcMediaRoom::updateRemote(Remote &remote, const sig::ParticipantInfo &info)
{
    remote.name = QString::fromStdString(info.name());
    QList<sig::TrackInfo> next;
    for (const sig::TrackInfo &track : info.tracks())
        next.append(track);
    // Tracks that went away.
    for (const sig::TrackInfo &old : std::as_const(remote.tracks)) {
        const bool kept = std::any_of(next.begin(), next.end(), [&](const sig::TrackInfo &t) {
            return t.sid() == old.sid();
        });
        if (kept)
            continue;
        const QString sid = QString::fromStdString(old.sid());
        // Taking the track out before ending it means listeners no longer find it among the
        // received ones. A publication that was never received skips trackUnsubscribed.
        if (auto track = remote.received.take(sid)) {
            track->end();
            emitEvent(MediaClientEventKind::trackUnsubscribed);
        }
        emitEvent(MediaClientEventKind::trackUnpublished);
    }
    // New tracks and mute changes.
    QList<MediaClientEventKind> changes;
    for (const sig::TrackInfo &track : std::as_const(next)) {
        const auto old = std::find_if(remote.tracks.begin(), remote.tracks.end(),
                                      [&](const sig::TrackInfo &t) { return t.sid() == track.sid(); });
        // A new track that is already muted yields trackPublished alone.
        if (old == remote.tracks.end())
            changes.append(MediaClientEventKind::trackPublished);
        else if (old->muted() != track.muted())
            changes.append(track.muted() ? MediaClientEventKind::trackMuted
                                         : MediaClientEventKind::trackUnmuted);
    }
    // The comparison above needs the old list, and listeners need the new one, so the events are
    // collected first and emitted after the swap.
    remote.tracks = std::move(next);
    for (const MediaClientEventKind kind : std::as_const(changes))
        emitEvent(kind);
}

// The index must be valid. The participant leaves the list before any event, so listeners see the
// room without it; its publications get no trackUnpublished events of their own.
void WebRtcMediaRoom::removeRemote(qsizetype index)
{
    Remote remote = m_remotes.takeAt(index);
    for (const auto &track : std::as_const(remote.received)) {
        track->end();
        emitEvent(MediaClientEventKind::trackUnsubscribed);
    }
    emitEvent(MediaClientEventKind::participantDisconnected);
}

std::optional<MediaTrackPublication>
WebRtcMediaRoom::remotePublication(const Remote &remote, const sig::TrackInfo &info) const
{
    // Tracks that are neither audio nor video are not shown as publications.
    if (info.type() != sig::AUDIO && info.type() != sig::VIDEO)
        return std::nullopt;
    const QString sid = QString::fromStdString(info.sid());
    MediaTrackPublication publication;
    publication.sid = sid;
    publication.kind = trackKindOf(info.type());
    publication.source = trackSourceOf(info.source());
    publication.muted = info.muted();
    // Null until the media for this sid has been received.
    publication.track = remote.received.value(sid);
    return publication;
}

// Speakers the message leaves out keep their flag, and however many flip, one event covers the
// whole message.
void WebRtcMediaRoom::onSpeakersChanged(const sig::SpeakersChanged &changed)
{
    bool any = false;
    for (const sig::SpeakerInfo &speaker : changed.speakers()) {
        const QString sid = QString::fromStdString(speaker.sid());
        if (sid == m_localSid) {
            // The comparison must come before the assignment, which overwrites the old value.
            any = any || m_localSpeaking != speaker.active();
            m_localSpeaking = speaker.active();
        } else if (Remote *remote = remoteBySid(sid)) {
            any = any || remote->speaking != speaker.active();
            remote->speaking = speaker.active();
        }
    }
    if (any)
        emitEvent(MediaClientEventKind::activeSpeakersChanged);
}

void WebRtcMediaRoom::onServerMute(const sig::MuteTrackRequest &mute)
{
    LocalPublication *publication = localPublication(QString::fromStdString(mute.sid()));
    // A repeated request stops here, so it causes neither a second confirmation nor a second
    // event.
    if (!publication || publication->muted == mute.muted())
        return;
    publication->muted = mute.muted();
    // A track may have no capture; the publication's state still changes and is confirmed.
    if (LocalCapture *capture = publication->track->capture())
        capture->setMuted(mute.muted());
    sendMute(publication->sid, mute.muted()); // confirms the state the server asked for
    emitEvent(mute.muted() ? MediaClientEventKind::trackMuted
                           : MediaClientEventKind::trackUnmuted);
}

// Matches the answer to its request by the client's own cid, since the sid is only learnt from
// this answer. An answer nobody waits for is ignored.
void WebRtcMediaRoom::onTrackPublished(const sig::TrackPublishedResponse &published)
{
    const QString cid = QString::fromStdString(published.cid());
    for (const auto &pending : std::as_const(m_pendingPublishes)) {
        if (pending->cid == cid) {
            // Stopped first, so the time limit cannot fire for a request that has its answer.
            pending->deadline.cancel();
            pending->published.complete(published.track());
            return;
        }
    }
}

void WebRtcMediaRoom::onTrackUnpublished(const sig::TrackUnpublishedResponse &unpublished)
{
    // The server took one of this client's tracks away.
    const QString sid = QString::fromStdString(unpublished.track_sid());
    // unpublish is a coroutine and this handler cannot await it, so it runs on its own. A sid no
    // longer published here is ignored.
    if (localPublication(sid))
        spawn(unpublish(sid), "unpublish a track the media server removed");
}

void WebRtcMediaRoom::onLeave(const sig::LeaveRequest &leave)
{
    const bool resume = leave.action() == sig::LeaveRequest::RESUME
                        || leave.action() == sig::LeaveRequest::RECONNECT
                        || leave.can_reconnect(); // the older servers' way of asking
    // Only a connected room starts a resume; during a reconnect the same request falls through and
    // ends the room.
    if (resume && m_state == State::connected) {
        qCInfo(lcMediaRoom) << "the server asked to resume";
        // The old socket is closed before the reconnect begins.
        if (m_signal)
            m_signal->close();
        startReconnecting();
        return;
    }
    qCInfo(lcMediaRoom) << "the server ended the room:" << disconnectReasonName(leave.reason());
    end(disconnectReasonName(leave.reason()), true);
}

} // namespace quillora
