#!/usr/bin/python3
"""A loopback media server for tests and the demo.

It speaks the subset of the media server's signalling that the client uses (protobuf frames
over a WebSocket at /rtc, the validation path /rtc/validate), checks HS256 tokens signed with
a secret made per run, keeps rooms of participants with their tracks, forwards mutes, and on a
test's command sends a leave or drops a socket. Media (WebRTC) runs in media_relay.py when
aiortc is importable.

Run by Debian's own Python: /usr/bin/python3 media_server.py --proto-dir DIR [--port 0]
The secret comes from the environment (QUILLORA_MEDIA_SECRET); the server prints
"PORT <n>" once it listens, stops after --time-limit seconds, and also when its standard input
closes (its parent is gone).
"""

import argparse
import asyncio
import json
import os
import secrets
import sys
import time

from aiohttp import web
import jwt


def load_messages(proto_dir):
    sys.path.insert(0, proto_dir)
    import media_signal_pb2  # noqa: E402  (generated at build time)
    return media_signal_pb2


pb = None
media = None  # the media relay, when aiortc is available


def new_sid(prefix):
    return prefix + secrets.token_hex(6)


class Participant:
    def __init__(self, room, identity, name):
        self.room = room
        self.sid = new_sid("PA_")
        self.identity = identity
        self.name = name
        self.tracks = []          # pb.TrackInfo, in publication order
        self.cids = {}            # track sid -> the client's cid
        self.version = 1
        self.ws = None
        self.state = pb.ParticipantInfo.ACTIVE
        self.departure = None     # a handle that removes a participant whose socket dropped
        self.answer_pongs = True
        self.media = None         # this participant's peer connections (media_relay)
        self.signals = None       # its queue of WebRTC signals (Server.media_signals)
        self.headless = False     # seated by a test command, without a client to receive media
        self.signal_worker = None

    def info(self):
        info = pb.ParticipantInfo(sid=self.sid, identity=self.identity, name=self.name,
                                  state=self.state, version=self.version)
        for track in self.tracks:
            info.tracks.append(track)
        return info

    def track(self, sid):
        for track in self.tracks:
            if track.sid == sid:
                return track
        return None

    async def send(self, response):
        ws = self.ws
        if ws is None or ws.closed:
            return
        try:
            await ws.send_bytes(response.SerializeToString())
        except (ConnectionError, RuntimeError):
            pass


class Room:
    def __init__(self, name):
        self.name = name
        self.sid = new_sid("RM_")
        self.participants = {}    # sid -> Participant, in join order

    def others(self, participant):
        return [p for p in self.participants.values() if p is not participant]

    async def broadcast_update(self, changed, exclude=None):
        for other in list(self.participants.values()):
            if other is exclude or other is changed:
                continue
            await other.send(pb.SignalResponse(update=pb.ParticipantUpdate(
                participants=[changed.info()])))

    async def remove(self, participant):
        if self.participants.pop(participant.sid, None) is None:
            return
        if participant.departure:
            participant.departure.cancel()
        if participant.signal_worker:
            participant.signal_worker.cancel()
        if media:
            await media.participant_left(participant)
        participant.state = pb.ParticipantInfo.DISCONNECTED
        participant.version += 1
        await self.broadcast_update(participant)


class Server:
    def __init__(self, secret, departure_timeout, ping_interval, ping_timeout):
        self.secret = secret
        self.departure_timeout = departure_timeout
        self.ping_interval = ping_interval
        self.ping_timeout = ping_timeout
        self.rooms = {}
        self.speaker_task = None

    # --- tokens ---------------------------------------------------------------------------

    def check_token(self, request):
        token = request.query.get("access_token", "")
        if not token:
            return None, (401, "no access token")
        try:
            claims = jwt.decode(token, self.secret, algorithms=["HS256"],
                                options={"require": ["exp", "sub"]})
        except jwt.ExpiredSignatureError:
            return None, (401, "token is expired")
        except jwt.InvalidTokenError:
            return None, (401, "invalid authorization token")
        grant = claims.get("video") or {}
        if not grant.get("roomJoin") or not grant.get("room"):
            return None, (401, "token does not allow joining a room")
        return claims, None

    async def validate(self, request):
        claims, refusal = self.check_token(request)
        if refusal:
            return web.Response(status=refusal[0], text=refusal[1])
        return web.Response(status=200, text="success")

    async def prewarm(self, request):
        return web.Response(status=200, text="OK")

    # --- signalling -------------------------------------------------------------------------

    async def rtc(self, request):
        claims, refusal = self.check_token(request)
        if refusal:
            return web.Response(status=refusal[0], text=refusal[1])
        ws = web.WebSocketResponse(max_msg_size=1 << 20)
        await ws.prepare(request)
        room = self.rooms.setdefault(claims["video"]["room"], Room(claims["video"]["room"]))
        identity = claims["sub"]
        participant = None
        if request.query.get("reconnect") == "1":
            participant = room.participants.get(request.query.get("sid", ""))
            if participant is None or participant.identity != identity:
                leave = pb.LeaveRequest(reason=pb.STATE_MISMATCH,
                                        action=pb.LeaveRequest.DISCONNECT)
                await ws.send_bytes(pb.SignalResponse(leave=leave).SerializeToString())
                await ws.close()
                return ws
            if participant.departure:
                participant.departure.cancel()
                participant.departure = None
            old = participant.ws
            participant.ws = ws
            if old is not None and not old.closed:
                await old.close()
            await participant.send(pb.SignalResponse(reconnect=pb.ReconnectResponse()))
            for other in room.others(participant):
                await participant.send(pb.SignalResponse(update=pb.ParticipantUpdate(
                    participants=[other.info()])))
        else:
            for other in room.others(None):
                if other.identity == identity:
                    leave = pb.LeaveRequest(reason=pb.DUPLICATE_IDENTITY,
                                            action=pb.LeaveRequest.DISCONNECT)
                    await other.send(pb.SignalResponse(leave=leave))
                    await room.remove(other)
            participant = Participant(room, identity, claims.get("name", ""))
            participant.ws = ws
            room.participants[participant.sid] = participant
            join = pb.JoinResponse(room=pb.Room(sid=room.sid, name=room.name),
                                   participant=participant.info(),
                                   server_version="test",
                                   ping_interval=self.ping_interval,
                                   ping_timeout=self.ping_timeout)
            for other in room.others(participant):
                join.other_participants.append(other.info())
            await participant.send(pb.SignalResponse(join=join))
            await room.broadcast_update(participant)
            if media:
                # In the background: offering the others' tracks waits for the participant's
                # answer, which only the loop below reads.
                asyncio.ensure_future(media.participant_joined(participant))
        await self.serve(participant, ws)
        return ws

    async def serve(self, participant, ws):
        room = participant.room
        left = False
        async for frame in ws:
            if frame.type != web.WSMsgType.BINARY:
                continue
            request = pb.SignalRequest()
            try:
                request.ParseFromString(frame.data)
            except Exception:  # a frame that does not parse is dropped
                continue
            kind = request.WhichOneof("message")
            if kind == "ping_req":
                if participant.answer_pongs:
                    pong = pb.Pong(last_ping_timestamp=request.ping_req.timestamp,
                                   timestamp=int(time.time() * 1000))
                    await participant.send(pb.SignalResponse(pong_resp=pong))
            elif kind == "ping":
                if participant.answer_pongs:
                    await participant.send(pb.SignalResponse(pong=int(time.time() * 1000)))
            elif kind == "add_track":
                await self.add_track(participant, request.add_track)
            elif kind == "mute":
                track = participant.track(request.mute.sid)
                if track is not None and track.muted != request.mute.muted:
                    track.muted = request.mute.muted
                    participant.version += 1
                    await room.broadcast_update(participant)
                    if media:
                        await media.track_muted(participant, track)
            elif kind == "leave":
                left = True
                break
            elif kind in ("offer", "answer", "trickle") and media:
                # In order, but beside this loop: a session description can take the WebRTC
                # stack a while, and the add-track, mute and ping messages behind it must not
                # wait for it (a client gives a microphone switch a few seconds).
                self.media_signals(participant).put_nowait((kind, getattr(request, kind)))
        if participant.ws is not ws:
            return  # replaced by a resumed socket
        participant.ws = None
        if left:
            await room.remove(participant)
        else:
            loop = asyncio.get_running_loop()
            participant.departure = loop.call_later(
                self.departure_timeout,
                lambda: asyncio.ensure_future(room.remove(participant)))

    def media_signals(self, participant):
        """The participant's queue of WebRTC signals, worked through by a task of its own."""
        if participant.signals is None:
            participant.signals = asyncio.Queue()

            async def work(queue):
                while True:
                    kind, message = await queue.get()
                    try:
                        await media.signal(participant, kind, message)
                    except Exception as error:  # one bad description must not stop the rest
                        print(f"media signal {kind} failed: {error!r}", file=sys.stderr)

            participant.signal_worker = asyncio.ensure_future(work(participant.signals))
        return participant.signals

    async def add_track(self, participant, add):
        room = participant.room
        # A new track of a source replaces the one the participant had.
        for old in [t for t in participant.tracks if t.source == add.source]:
            participant.tracks.remove(old)
            participant.cids.pop(old.sid, None)
            if media:
                await media.track_removed(participant, old)
        track = pb.TrackInfo(sid=new_sid("TR_"), type=add.type, name=add.name,
                             muted=add.muted, width=add.width, height=add.height,
                             source=add.source,
                             mime_type="audio/opus" if add.type == pb.AUDIO else "video/VP8")
        participant.tracks.append(track)
        participant.cids[track.sid] = add.cid
        participant.version += 1
        await participant.send(pb.SignalResponse(
            track_published=pb.TrackPublishedResponse(cid=add.cid, track=track)))
        await room.broadcast_update(participant)

    async def unpublish(self, participant, sid):
        """The participant stopped sending a track (its section of the publisher's offer became
        inactive): it leaves the room's list, for the others too."""
        track = participant.track(sid)
        if track is None:
            return
        participant.tracks.remove(track)
        participant.cids.pop(sid, None)
        participant.version += 1
        if media:
            await media.track_removed(participant, track)
        await participant.room.broadcast_update(participant)

    # --- speakers -------------------------------------------------------------------------

    async def set_speaking(self, participant, active, level=0.0):
        if getattr(participant, "speaking", False) == active:
            return
        participant.speaking = active
        info = pb.SpeakerInfo(sid=participant.sid, level=level, active=active)
        for p in list(participant.room.participants.values()):
            await p.send(pb.SignalResponse(speakers_changed=pb.SpeakersChanged(speakers=[info])))

    # --- a headless participant -------------------------------------------------------------

    async def add_bot(self, body):
        """Seats a participant without a client in a room, publishing a generated voice in
        turns (speaking, then silent), so the demo's call has someone to hear."""
        name = body.get("room", "")
        room = self.rooms.setdefault(name, Room(name))
        participant = Participant(room, body.get("identity", "bot"), body.get("name", ""))
        participant.headless = True
        room.participants[participant.sid] = participant
        track = pb.TrackInfo(sid=new_sid("TR_"), type=pb.AUDIO, name="microphone",
                             source=pb.MICROPHONE, mime_type="audio/opus")
        participant.tracks.append(track)
        await room.broadcast_update(participant)
        if media:
            import media_relay
            await media.publish_generated(participant, track.sid, media_relay.VoiceTone(
                pitch=float(body.get("pitch", 220.0))))
        return {"ok": True, "sid": participant.sid}

    # --- test commands ----------------------------------------------------------------------

    def find(self, identity):
        for room in self.rooms.values():
            for participant in room.participants.values():
                if participant.identity == identity:
                    return participant
        return None

    async def control(self, request):
        if request.headers.get("X-Test-Secret") != self.secret:
            return web.Response(status=403, text="forbidden")
        command = request.match_info["command"]
        body = await request.json() if request.can_read_body else {}
        if command == "state":
            return web.json_response(self.state())
        if command == "bot":
            return web.json_response(await self.add_bot(body))
        participant = self.find(body.get("identity", ""))
        if participant is None:
            return web.Response(status=404, text="no such participant")
        if command == "leave":
            reason = pb.DisconnectReason.Value(body.get("reason", "UNKNOWN_REASON"))
            action = pb.LeaveRequest.Action.Value(body.get("action", "DISCONNECT"))
            await participant.send(pb.SignalResponse(leave=pb.LeaveRequest(
                reason=reason, action=action)))
            if action == pb.LeaveRequest.DISCONNECT:
                await participant.room.remove(participant)
                if participant.ws is not None:
                    await participant.ws.close()
        elif command == "close":
            ws = participant.ws
            if ws is not None:
                await ws.close()
        elif command == "pongs":
            participant.answer_pongs = bool(body.get("answer", True))
        elif command == "mute":
            for track in participant.tracks:
                if track.source == pb.TrackSource.Value(body.get("source", "MICROPHONE")):
                    await participant.send(pb.SignalResponse(mute=pb.MuteTrackRequest(
                        sid=track.sid, muted=bool(body.get("muted", True)))))
        elif command == "speaking":
            await self.set_speaking(participant, bool(body.get("active", True)))
        return web.json_response({"ok": True})

    def state(self):
        rooms = {}
        for name, room in self.rooms.items():
            rooms[name] = [{
                "identity": p.identity, "name": p.name, "sid": p.sid,
                "connected": p.ws is not None,
                "tracks": [{"sid": t.sid, "source": pb.TrackSource.Name(t.source),
                            "muted": t.muted} for t in p.tracks],
                "media": media.describe(p) if media else {},
            } for p in room.participants.values()]
        return {"rooms": rooms}


async def watch_stdin(stop):
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    while await reader.read(1024):
        pass
    stop.set()


async def main():
    global pb, media
    parser = argparse.ArgumentParser()
    parser.add_argument("--proto-dir", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--time-limit", type=float, default=300)
    parser.add_argument("--departure-timeout", type=float, default=20)
    parser.add_argument("--ping-interval", type=int, default=5)
    parser.add_argument("--ping-timeout", type=int, default=15)
    parser.add_argument("--no-media", action="store_true")
    parser.add_argument("--watch-stdin", action="store_true")
    args = parser.parse_args()
    secret = os.environ.get("QUILLORA_MEDIA_SECRET", "")
    if len(secret) < 16:
        print("QUILLORA_MEDIA_SECRET must hold a secret of at least 16 characters",
              file=sys.stderr)
        return 2
    pb = load_messages(args.proto_dir)
    server = Server(secret, args.departure_timeout, args.ping_interval, args.ping_timeout)
    if not args.no_media:
        try:
            import media_relay
            media = media_relay.MediaRelay(server, pb)
        except ImportError as missing:
            print(f"media relay unavailable: {missing}", file=sys.stderr)

    app = web.Application()
    app.router.add_get("/rtc", server.rtc)
    app.router.add_get("/rtc/validate", server.validate)
    app.router.add_route("*", "/", server.prewarm)
    app.router.add_post("/_test/{command}", server.control)
    runner = web.AppRunner(app, access_log=None)
    await runner.setup()
    site = web.TCPSite(runner, "127.0.0.1", args.port)
    await site.start()
    port = site._server.sockets[0].getsockname()[1]
    print(f"PORT {port}", flush=True)

    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    loop.call_later(args.time_limit, stop.set)
    watcher = asyncio.ensure_future(watch_stdin(stop)) if args.watch_stdin else None
    await stop.wait()
    if watcher:
        watcher.cancel()
    if media:
        await media.close()
    await runner.cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
