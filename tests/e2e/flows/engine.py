"""The application library under a host program, through the engine interface alone (the test
host of tests/engine_host, as the Windows host loads app.dll): the signed-in home, a link handed
over on the links channel, and the update hand-off that seals the outbox before the host quits."""

import os
import sqlite3

from harness import flow, starts_with
from harness.failures import FlowFailure

# The demo workspace's seeded invite link (tests/demo/demo_admin.h).
DEMO_OFFER_LINK = "quillora://invite/demo_offer_link_000000000000000000000000000"
UNSENT = "Отправлю после обновления"


def unsent_operations(profile):
    """The message operations the cache file of `profile` keeps in its outbox, with their state."""
    path = os.path.join(profile, "application-support", "quillora-cache.db")
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as database:
        rows = database.execute("SELECT state, payload FROM durable_outbox_operations "
                                "WHERE kind = 'message'").fetchall()
    return [state for state, payload in rows if UNSENT in payload]


@flow(seed="default", limit=180)
def link_and_update_hand_off(e2e):
    """A link posted by the host offers the invite and joining reaches the server; then
    "prepareForUpdate" stops the work, "confirmShutdown" follows and the host quits, with the
    unsent message kept in the closed cache."""
    host = e2e.start_engine_host()
    host.expect("list item", starts_with("Команда —"), limit=30)
    # Signed in, the presence asks the host for the idle time.
    host.expect_host_line("call dev.vyt.quillora/system-idle idleMilliseconds null")
    host.expect_host_line("call dev.vyt.quillora/updater start "
                          '{"feedUrl": "https://updates.quillora.example/downloads/windows/appcast.xml", '
                          '"publicKey": "c2lnbmluZy1rZXktb2YtdGhlLXRlc3QtZmVlZC0xMjM="}')

    host.post_link(DEMO_OFFER_LINK)
    host.expect("heading", "Команда Quillora")
    host.click("push button", "Присоединиться")
    e2e.server.wait_for(lambda s: s.requests_to("/v1/workspace/invites/accept"),
                        "the join of the offered invite")
    host.expect_gone("push button", "Присоединиться")

    # A message the server keeps refusing waits in the outbox for a later attempt.
    e2e.server.fail_next("/v1/chats/:id/messages", 503, times=50)
    host.click("list item", starts_with("Команда —"))
    host.type_into("text", "Сообщение", UNSENT)
    host.press("Return")
    e2e.server.wait_for(lambda s: any(line.startswith("POST /v1/chats/") and line.endswith("/messages")
                                      for line in s["requests"]),
                        "the first attempt to send it")

    host.prepare_for_update()
    host.expect_host_line("update-confirmed")
    host.expect_exit(0)
    assert UNSENT not in e2e.server.state().texts("Команда"), "the refused message reached the chat"
    profile = host.profile
    if os.path.exists(os.path.join(profile, "application-support", "quillora-cache.db-wal")):
        raise FlowFailure("the cache was left open: its write-ahead log is still there")
    states = unsent_operations(profile)
    if len(states) != 1 or states[0] not in ("queued", "ready", "retry_wait"):
        raise FlowFailure(f"the unsent message is not waiting in the outbox: {states}")
