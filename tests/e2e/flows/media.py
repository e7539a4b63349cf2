"""Videos of a chat: a video played in the full-window player."""

from harness import contains, flow

CHAT = "Фото и файлы"


def open_chat(e2e):
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("list item", contains(CHAT))
    app.expect("heading", CHAT)
    return app


@flow(seed="default", limit=180)
def video_plays(e2e):
    """The video's tile opens the player; Space plays the two-second clip to its end, and Escape
    closes the player."""
    app = open_chat(e2e)
    # The demo encodes its clip in the background as it starts, well before the sign-in ends.
    app.click("push button", "Воспроизвести видео", limit=30)
    app.expect("push button", "Закрыть видео")
    app.expect("label", "Прошло 0:00")
    app.press("space")
    app.expect("label", "Прошло 0:02", limit=30)
    app.press("Escape")
    app.expect_gone("push button", "Закрыть видео")
