"""WebRTC media of the loopback media server, on aiortc (Debian's python3-aiortc), a WebRTC
stack independent of the client's.

Each participant has a publisher connection (the client offers, this relay answers) and a
subscriber connection (this relay offers every other participant's tracks, the client
answers). Received tracks are forwarded through a MediaRelay; each media stream of the
subscriber's description is named "<participant sid>|<track sid>" with the track sid as its
track id, so the client can tell whose track it receives. Audio levels of the published
microphones drive the speakers-changed messages.
"""

import asyncio
import fractions
import json
import math
import time

import av
import numpy
from aiortc import MediaStreamTrack, RTCPeerConnection, RTCSessionDescription
from aiortc.contrib.media import MediaRelay as TrackRelay
from aiortc.mediastreams import MediaStreamError
from aiortc.sdp import candidate_from_sdp

SPEAKING_LEVEL = 0.02     # RMS of a frame, 0..1
SILENT_FRAMES = 25        # about half a second of 20 ms frames
# Frames a forwarded track may hold back before the oldest are dropped: 200 ms of audio, the
# newest two pictures of video.
FORWARD_BACKLOG = {"audio": 10, "video": 2}


def bundle_new_transceivers(connection):
    """Puts transceivers added after the first negotiation on the transport of the BUNDLE group.

    aiortc gives each new transceiver a transport of its own until an answer bundles it, yet
    lists it in the BUNDLE group of its next offer with that transport's ICE credentials; a
    peer that checks the group (as webrtcbin does) refuses such an offer. A bundling offerer
    sends a new section on the group's transport, so this relay does the same."""
    transceivers = connection.getTransceivers()
    group = next((t for t in transceivers if t.mid is not None), None)
    if group is None:
        return
    ice_transports = connection._RTCPeerConnection__iceTransports
    dtls_transports = connection._RTCPeerConnection__dtlsTransports
    for transceiver in transceivers:
        if transceiver.mid is not None or transceiver._transport is group._transport:
            continue
        own = transceiver._transport
        transceiver.receiver.setTransport(group._transport)
        transceiver.sender.setTransport(group._transport)
        transceiver._transport = group._transport
        transceiver._bundled = True
        ice_transports.discard(own.transport)
        dtls_transports.discard(own)


class VoiceTone(MediaStreamTrack):
    """A generated voice-like tone in turns: `speak` seconds of a tone around `pitch` whose pitch
    wanders and whose loudness rises and falls in syllables, then `pause` seconds of silence.
    Paced in real time, 20 ms a frame."""

    kind = "audio"
    RATE = 48000
    SAMPLES = 960

    def __init__(self, pitch=220.0, speak=3.0, pause=3.0):
        super().__init__()
        self.pitch = pitch
        self.speak = speak
        self.pause = pause
        self.sent = 0
        self.phase = 0.0
        self.started = None

    async def recv(self):
        if self.started is None:
            self.started = time.monotonic()
        wait = self.started + self.sent / self.RATE - time.monotonic()
        if wait > 0:
            await asyncio.sleep(wait)
        t = (self.sent + numpy.arange(self.SAMPLES)) / self.RATE
        frequency = self.pitch * (1.0 + 0.04 * numpy.sin(2 * numpy.pi * 0.8 * t))
        phases = self.phase + numpy.cumsum(2 * numpy.pi * frequency / self.RATE)
        self.phase = float(phases[-1] % (2 * numpy.pi))
        in_turn = (t % (self.speak + self.pause)) < self.speak
        syllables = 0.55 - 0.45 * numpy.cos(2 * numpy.pi * 3.0 * t)
        level = 0.25 * syllables * in_turn
        samples = (level * numpy.sin(phases) * 32767).astype(numpy.int16)
        frame = av.AudioFrame.from_ndarray(samples.reshape(1, -1), format="s16", layout="mono")
        frame.sample_rate = self.RATE
        frame.pts = self.sent
        frame.time_base = fractions.Fraction(1, self.RATE)
        self.sent += self.SAMPLES
        return frame


def stopped_sections(sdp):
    """The mids of the media sections of a description that send nothing (inactive, or
    receive only from the offerer's side)."""
    stopped = []
    for section in sdp.split("\nm=")[1:]:
        lines = [line.strip() for line in section.splitlines()]
        mid = next((line[6:] for line in lines if line.startswith("a=mid:")), None)
        if mid is not None and ("a=inactive" in lines or "a=recvonly" in lines):
            stopped.append(mid)
    return stopped


class FreshFrames(MediaStreamTrack):
    """A relayed track for one subscriber that drops what has waited too long.

    The relay queues every frame for each subscriber; when this process falls behind (a busy
    machine), the queue grows and the subscriber would hear everything late, seconds after it
    was said, and keep hearing it after the sender stopped. A forwarding media server drops
    late media instead of delaying it; so does this, keeping the newest `keep` frames."""

    def __init__(self, relayed, keep):
        super().__init__()
        self.kind = relayed.kind
        self.relayed = relayed
        self.keep = keep

    async def recv(self):
        frame = await self.relayed.recv()
        waiting = getattr(self.relayed, "_queue", None)
        while waiting is not None and waiting.qsize() > self.keep:
            frame = waiting.get_nowait()
            if frame is None:  # the source ended
                self.relayed.stop()
                raise MediaStreamError
        return frame

    def stop(self):
        super().stop()
        self.relayed.stop()


class Peer:
    def __init__(self):
        self.publisher = None
        self.subscriber = None
        self.sub_lock = asyncio.Lock()
        self.sub_answer = None      # a future for the subscriber's answer
        self.sent = {}              # track sid -> sender on the subscriber connection
        self.received = {}          # track sid -> relayed source track
        self.mids = {}              # publisher section (mid) -> the track sid it carries
        self.frames = {}            # track sid -> frames received, and their last level (audio)
                                    # or size (video)
        self.tasks = []


class MediaRelay:
    def __init__(self, server, pb):
        self.server = server
        self.pb = pb
        self.relay = TrackRelay()
        self.peers = {}             # participant sid -> Peer

    def peer(self, participant):
        return self.peers.setdefault(participant.sid, Peer())

    def describe(self, participant):
        peer = self.peers.get(participant.sid)
        if not peer:
            return {}
        return {"received": sorted(peer.received), "sent": sorted(peer.sent),
                "frames": dict(peer.frames)}

    # --- signalling from the client -----------------------------------------------------------

    async def signal(self, participant, kind, message):
        peer = self.peer(participant)
        if kind == "offer":
            await self.on_publisher_offer(participant, peer, message.sdp)
        elif kind == "answer":
            if peer.subscriber and peer.sub_answer and not peer.sub_answer.done():
                peer.sub_answer.set_result(message.sdp)
        elif kind == "trickle":
            init = json.loads(message.candidateInit or "{}")
            text = init.get("candidate", "")
            connection = peer.publisher if message.target == self.pb.PUBLISHER else peer.subscriber
            if connection is None or not text:
                return
            if text.startswith("candidate:"):
                text = text[len("candidate:"):]
            candidate = candidate_from_sdp(text)
            candidate.sdpMid = init.get("sdpMid")
            candidate.sdpMLineIndex = init.get("sdpMLineIndex", 0)
            try:
                await connection.addIceCandidate(candidate)
            except Exception:
                pass

    async def on_publisher_offer(self, participant, peer, sdp):
        if peer.publisher is None:
            peer.publisher = RTCPeerConnection()

            @peer.publisher.on("track")
            def on_track(track):
                asyncio.ensure_future(self.on_published_media(participant, track))

        await peer.publisher.setRemoteDescription(RTCSessionDescription(sdp=sdp, type="offer"))
        answer = await peer.publisher.createAnswer()
        await peer.publisher.setLocalDescription(answer)
        await participant.send(self.pb.SignalResponse(answer=self.pb.SessionDescription(
            type="answer", sdp=peer.publisher.localDescription.sdp)))
        # A section the client no longer sends on is a track it unpublished.
        for mid in stopped_sections(sdp):
            sid = peer.mids.pop(mid, None)
            if sid is not None:
                await self.server.unpublish(participant, sid)

    # --- forwarding -------------------------------------------------------------------------

    def track_of(self, participant, media_track):
        kind = self.pb.AUDIO if media_track.kind == "audio" else self.pb.VIDEO
        peer = self.peer(participant)
        for track in participant.tracks:
            if participant.cids.get(track.sid) == media_track.id and track.sid not in peer.received:
                return track
        for track in participant.tracks:
            if track.type == kind and track.sid not in peer.received:
                return track
        return None

    async def on_published_media(self, participant, media_track):
        # The add-track answer may still be on its way when media starts: wait a little.
        track = None
        for _ in range(50):
            track = self.track_of(participant, media_track)
            if track is not None:
                break
            await asyncio.sleep(0.1)
        if track is None:
            return
        peer = self.peer(participant)
        peer.received[track.sid] = media_track
        for transceiver in peer.publisher.getTransceivers() if peer.publisher else []:
            if transceiver.receiver.track is media_track and transceiver.mid is not None:
                peer.mids[transceiver.mid] = track.sid
        if media_track.kind == "audio":
            peer.tasks.append(asyncio.ensure_future(
                self.watch_level(participant, track.sid, self.relay.subscribe(media_track))))
        else:
            peer.tasks.append(asyncio.ensure_future(
                self.watch_video(participant, track.sid,
                                 FreshFrames(self.relay.subscribe(media_track), 2))))
        for other in participant.room.others(participant):
            await self.forward(participant, track.sid, media_track, other)

    async def publish_generated(self, participant, track_sid, media_track):
        """Media of a participant without a client (the demo's headless participant)."""
        peer = self.peer(participant)
        peer.received[track_sid] = media_track
        if media_track.kind == "audio":
            peer.tasks.append(asyncio.ensure_future(
                self.watch_level(participant, track_sid, self.relay.subscribe(media_track))))
        for other in participant.room.others(participant):
            await self.forward(participant, track_sid, media_track, other)

    async def forward(self, publisher, track_sid, media_track, subscriber):
        if subscriber.headless:
            return  # nobody would answer its offers
        peer = self.peer(subscriber)
        async with peer.sub_lock:
            if peer.subscriber is None:
                peer.subscriber = RTCPeerConnection()
            if track_sid in peer.sent:
                return
            sender = peer.subscriber.addTrack(FreshFrames(self.relay.subscribe(media_track),
                                                          FORWARD_BACKLOG[media_track.kind]))
            sender._stream_id = f"{publisher.sid}|{track_sid}"
            sender._track_id = track_sid
            bundle_new_transceivers(peer.subscriber)
            peer.sent[track_sid] = sender
            await self.offer_subscriber(subscriber, peer)

    async def offer_subscriber(self, subscriber, peer):
        offer = await peer.subscriber.createOffer()
        await peer.subscriber.setLocalDescription(offer)
        peer.sub_answer = asyncio.get_running_loop().create_future()
        await subscriber.send(self.pb.SignalResponse(offer=self.pb.SessionDescription(
            type="offer", sdp=peer.subscriber.localDescription.sdp)))
        try:
            sdp = await asyncio.wait_for(peer.sub_answer, 10)
        except asyncio.TimeoutError:
            return
        await peer.subscriber.setRemoteDescription(RTCSessionDescription(sdp=sdp, type="answer"))

    async def watch_level(self, participant, track_sid, media_track):
        quiet = 0
        try:
            while True:
                frame = await media_track.recv()
                samples = frame.to_ndarray()
                if samples.size == 0:
                    continue
                rms = math.sqrt(float((samples.astype("float64") ** 2).mean())) / 32768.0
                peer = self.peers.get(participant.sid)
                if peer is not None:
                    count = peer.frames.get(track_sid, {}).get("count", 0)
                    peer.frames[track_sid] = {"count": count + 1, "level": round(rms, 4)}
                track = participant.track(track_sid)
                muted = track is None or track.muted
                if rms >= SPEAKING_LEVEL and not muted:
                    quiet = 0
                    await self.server.set_speaking(participant, True, min(1.0, rms * 4))
                else:
                    quiet += 1
                    if quiet >= SILENT_FRAMES:
                        await self.server.set_speaking(participant, False)
        except Exception:
            return

    async def watch_video(self, participant, track_sid, media_track):
        """Counts the decoded frames of a published video track and keeps their size, so a
        test sees what a share actually delivers (the demo's room has nobody else to watch)."""
        try:
            while True:
                frame = await media_track.recv()
                peer = self.peers.get(participant.sid)
                if peer is not None:
                    count = peer.frames.get(track_sid, {}).get("count", 0)
                    peer.frames[track_sid] = {"count": count + 1, "width": frame.width,
                                              "height": frame.height}
        except Exception:
            return

    # --- room events --------------------------------------------------------------------------

    async def participant_joined(self, participant):
        for other in participant.room.others(participant):
            other_peer = self.peers.get(other.sid)
            if not other_peer:
                continue
            for track_sid, media_track in list(other_peer.received.items()):
                await self.forward(other, track_sid, media_track, participant)

    async def participant_left(self, participant):
        peer = self.peers.pop(participant.sid, None)
        if peer is None:
            return
        for task in peer.tasks:
            task.cancel()
        for connection in (peer.publisher, peer.subscriber):
            if connection is not None:
                await connection.close()
        for other in participant.room.others(participant):
            await self.stop_forwarding(other, list(peer.received))

    async def track_removed(self, participant, track):
        peer = self.peers.get(participant.sid)
        if peer:
            peer.received.pop(track.sid, None)
        for other in participant.room.others(participant):
            await self.stop_forwarding(other, [track.sid])

    async def stop_forwarding(self, subscriber, track_sids):
        peer = self.peers.get(subscriber.sid)
        if not peer or peer.subscriber is None:
            return
        async with peer.sub_lock:
            changed = False
            for sid in track_sids:
                sender = peer.sent.pop(sid, None)
                if sender is not None:
                    # The section stays, inactive: a later track gets a section of its own.
                    for transceiver in peer.subscriber.getTransceivers():
                        if transceiver.sender is sender:
                            transceiver.direction = "inactive"
                    changed = True
            if changed:
                await self.offer_subscriber(subscriber, peer)

    async def track_muted(self, participant, track):
        return  # the mute travels in the participant update; the media keeps flowing

    async def close(self):
        for sid in list(self.peers):
            peer = self.peers.pop(sid)
            for task in peer.tasks:
                task.cancel()
            for connection in (peer.publisher, peer.subscriber):
                if connection is not None:
                    await connection.close()
