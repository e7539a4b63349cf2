"""The call screen in the real client with real media: the demo gazebo joined against the demo
server and its loopback media server, the people in it, and the hang-up, each checked against
what the server received."""

import re

from harness import flow, starts_with


def _gazebo_requests(state, verb):
    """The client's requests of one gazebo operation ("ticket", "leave")."""
    return [r for r in state["requests"] if re.match(r"POST /v1/gazebos/[^/]+/" + verb + "$", r)]


@flow(seed="default", limit=180)
def join_see_people_leave(e2e):
    """Joins the demo gazebo from the calls section, sees the tiles of the people in it, and
    hangs up: the pane keeps the gazebo, ready to join again, and the server has the leave."""
    # The demo server runs its loopback media server, with a participant who speaks in turns,
    # only when a flow asks for calls.
    e2e.desktop.env["QUILLORA_DEMO_CALLS"] = "1"
    app = e2e.start_client(open="call")
    # In the call: the pane's call action hangs up, and every person present has a tile.
    app.expect("push button", "Покинуть беседку", limit=60)
    e2e.server.wait_for(lambda s: len(_gazebo_requests(s, "ticket")) >= 1,
                        "the client asked for a join ticket")
    for person in ("Борис Иванов", "Вера Кузнецова", "Глеб Орлов"):
        app.expect(None, starts_with(person), limit=30)
    app.expect("push button", "Микрофон и устройство вывода")

    # The pane's hang-up keeps the gazebo chosen: "Подключиться" joins it again.
    app.click("push button", "Покинуть беседку")
    app.expect("push button", "Подключиться", limit=30)
    e2e.server.wait_for(lambda s: len(_gazebo_requests(s, "leave")) >= 1,
                        "the server has the client's leave")
