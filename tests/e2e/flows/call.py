"""The call screen in the real client with real media: the demo gazebo joined against the demo
server and its loopback media server, the people in it, the microphone, the audio devices
dialog and the hang-up, each checked against what the server received."""

import re

from harness import contains, flow, starts_with


def _gazebo_requests(state, verb):
    """The client's requests of one gazebo operation ("ticket", "leave")."""
    return [r for r in state["requests"] if re.match(r"POST /v1/gazebos/[^/]+/" + verb + "$", r)]


@flow(seed="default", limit=180)
def join_mute_devices_leave(e2e):
    """Joins the demo gazebo, sees oneself among its people, turns the microphone off and on,
    opens and closes the audio devices dialog with Escape, and hangs up."""
    app = e2e.start_client(open="call")
    # Connected: the pane's call action hangs up, the people in the room have their tiles.
    app.expect("push button", "Покинуть беседку", limit=60)
    e2e.server.wait_for(lambda s: len(_gazebo_requests(s, "ticket")) >= 1,
                        "the client asked for a join ticket")
    app.expect(None, starts_with("Вера Кузнецова"), limit=30)
    app.expect(None, starts_with("Борис Иванов"), limit=30)

    app.click("push button", "Выключить микрофон")
    app.expect("push button", "Включить микрофон")
    app.click("push button", "Включить микрофон")
    app.expect("push button", "Выключить микрофон")

    app.click("push button", "Микрофон и устройство вывода")
    app.expect("dialog", "Аудиоустройства")
    app.press("Escape")
    app.expect_gone("dialog", "Аудиоустройства")

    # The pane's hang-up keeps the gazebo chosen: "Подключиться" joins it again.
    app.click("push button", "Покинуть беседку")
    app.expect("push button", "Подключиться", limit=30)
    e2e.server.wait_for(lambda s: len(_gazebo_requests(s, "leave")) >= 1,
                        "the server has the client's leave")
