"""The call screen in the real client with real media: the demo gazebo joined against the demo
server and its loopback media server, the people in it, the microphone switched off and on, the
audio devices dialog, an invitation from the call, and the hang-up, each checked against what
the workspace server or the media server received."""

import re

from harness import contains, flow, starts_with


def _gazebo_requests(state, verb):
    """The client's requests of one gazebo operation ("ticket", "leave")."""
    return [r for r in state["requests"] if re.match(r"POST /v1/gazebos/[^/]+/" + verb + "$", r)]


def _own_microphone(media, account):
    """The media server's microphone tracks of `account` in any room."""
    return [track for people in media["rooms"].values() for person in people
            if person["identity"] == account for track in person["tracks"]
            if track["source"] == "MICROPHONE"]


def _live_microphone_heard(media, account):
    """The account's microphone track is live and the media server receives its audio."""
    for people in media["rooms"].values():
        for person in people:
            if person["identity"] != account:
                continue
            frames = person["media"].get("frames", {})
            if any(track["source"] == "MICROPHONE" and not track["muted"]
                   and frames.get(track["sid"], {}).get("count", 0) > 0
                   for track in person["tracks"]):
                return True
    return False


def _start_call(e2e):
    """The client in the demo's call, with the demo's generated voice as its microphone (the
    flows' desktop has no sound server)."""
    # The demo server runs its loopback media server, with a participant who speaks in turns,
    # only when a flow asks for calls.
    e2e.desktop.env["QUILLORA_DEMO_CALLS"] = "1"
    e2e.desktop.env["QUILLORA_DEMO_MICROPHONE"] = "1"
    app = e2e.start_client(open="call")
    # In the call: the pane's call action hangs up.
    app.expect("push button", "Покинуть беседку", limit=60)
    e2e.server.wait_for(lambda s: len(_gazebo_requests(s, "ticket")) >= 1,
                        "the client asked for a join ticket")
    return app


@flow(seed="default", limit=180)
def join_see_people_leave(e2e):
    """Joins the demo gazebo from the calls section, sees the tiles of the people in it and
    one's own under one's name, switches the microphone off and on again, and hangs up: the
    pane keeps the gazebo, ready to join again, and the server has the leave."""
    app = _start_call(e2e)
    account = e2e.server.state()["accountId"]
    for person in ("Анна Смирнова", "Борис Иванов", "Вера Кузнецова", "Глеб Орлов"):
        app.expect(None, starts_with(person), limit=30)

    # The microphone comes on by itself once connected: the media server has it live, under
    # the account's name.
    app.expect("push button", "Выключить микрофон", limit=30)
    e2e.server.wait_for_media(
        lambda m: any(not t["muted"] for t in _own_microphone(m, account)),
        "the client's microphone is published and live", limit=30)
    people = [p for room in e2e.server.media()["rooms"].values() for p in room]
    assert any(p["identity"] == account and p["name"] == "Анна Смирнова" for p in people), people

    # Off: the button says it switches it on, and the media server has it muted.
    app.click("push button", "Выключить микрофон")
    app.expect("push button", "Включить микрофон", limit=20)
    e2e.server.wait_for_media(
        lambda m: _own_microphone(m, account) and all(t["muted"] for t in _own_microphone(m, account)),
        "the client's microphone is muted")
    # On again: a new live track of the microphone replaces the muted one, and its sound
    # reaches the media server.
    app.click("push button", "Включить микрофон")
    app.expect("push button", "Выключить микрофон", limit=20)
    e2e.server.wait_for_media(lambda m: _live_microphone_heard(m, account),
                              "the client's new microphone track is live and heard")

    # The pane's hang-up keeps the gazebo chosen: "Подключиться" joins it again.
    app.click("push button", "Покинуть беседку")
    app.expect("push button", "Подключиться", limit=30)
    e2e.server.wait_for(lambda s: len(_gazebo_requests(s, "leave")) >= 1,
                        "the server has the client's leave")


@flow(seed="default", limit=180)
def devices_dialog_and_invite(e2e):
    """From the call's toolbar the audio devices dialog opens with the demo's microphone and
    closes with Esc; the invite button's sheet leaves out the people in the call, and the
    colleague picked gets the invitation from the server."""
    app = _start_call(e2e)
    app.click("push button", "Микрофон и устройство вывода")
    app.expect("dialog", "Аудиоустройства", limit=20)
    app.expect(None, contains("Демо-микрофон"), limit=20)
    app.press("Escape")
    app.expect_gone("dialog", "Аудиоустройства")

    app.click("push button", "Пригласить")
    app.expect("dialog", "Пригласить в беседку", limit=30)
    # Борис Иванов sits in the gazebo: the sheet leaves him out.
    app.expect("list item", contains("Дарья Морозова"))
    app.expect_gone("list item", contains("Борис Иванов"))
    app.click("list item", contains("Дарья Морозова"))
    app.expect_gone("dialog", "Пригласить в беседку")
    e2e.server.wait_for(lambda s: any(i["recipientId"] == "u5"
                                      for i in s["gazebos"]["invitations"]),
                        "the server has the invitation for Дарья Морозова")


def _own_screen_share(media, account):
    """The media server's screen-share tracks of `account` in any room, each with what it
    received of it: {"track": ..., "frames": {"count", "width", "height"}}."""
    return [{"track": track, "frames": person["media"].get("frames", {}).get(track["sid"], {})}
            for people in media["rooms"].values() for person in people
            if person["identity"] == account for track in person["tracks"]
            if track["source"] == "SCREEN_SHARE"]


@flow(seed="default", limit=180)
def share_the_screen_through_the_picker(e2e):
    """From the call's toolbar the screen-share picker lists the desktop's screen; picked and
    started, the share is published: the media server receives video frames of the whole
    screen (1280 x 720), and the stage says so. Stopped, the track leaves the media server."""
    app = _start_call(e2e)
    account = e2e.server.state()["accountId"]
    app.click("push button", "Демонстрация экрана", limit=30)
    app.expect("dialog", "Что показать?", limit=20)
    # Nothing is picked yet: "Начать показ" waits for a choice.
    app.click("list item", starts_with("Экран"), limit=20)
    app.click("push button", "Начать показ")
    app.expect_gone("dialog", "Что показать?")
    app.expect("label", "Вы демонстрируете экран", limit=30)
    app.expect("push button", "Остановить демонстрацию")

    e2e.server.wait_for_media(
        lambda m: any(share["frames"].get("count", 0) >= 5
                      and (share["frames"].get("width"), share["frames"].get("height"))
                      == (1280, 720)
                      for share in _own_screen_share(m, account)),
        "the media server receives the client's screen as 1280 x 720 frames", limit=30)

    app.click("push button", "Остановить демонстрацию")
    app.expect("push button", "Демонстрация экрана", limit=20)
    e2e.server.wait_for_media(lambda m: not _own_screen_share(m, account),
                              "the share's track leaves the media server", limit=20)
