"""Pictures and videos of a chat: the album's gallery paged with the arrow keys and closed with
Escape, and a video played in the full-window player."""

from harness import contains, flow

CHAT = "Фото и файлы"


def open_chat(e2e):
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("list item", contains(CHAT))
    app.expect("heading", CHAT)
    return app


@flow(seed="default", limit=240)
def page_through_album(e2e):
    """A click on the album's second picture opens the album's gallery on it; Left and Right page
    between the album's pictures, Escape closes the gallery and the chat is there again."""
    app = open_chat(e2e)
    # The newest rows show first: the album's second picture is on screen.
    app.click("push button", "Изображение Зал.jpg", limit=30)
    app.expect("push button", "Закрыть просмотр")
    app.expect("list", "Альбом")
    app.expect("label", "Зал.jpg")
    e2e.server.wait_for(lambda s: s.requests_to("/v1/attachments/a-hall/download"),
                        "the picture's download")

    app.press("Left")
    app.expect("label", "Стенд.jpg")
    app.expect_gone("label", "Зал.jpg")
    app.press("Right")
    app.expect("label", "Зал.jpg")
    app.expect_gone("label", "Стенд.jpg")

    app.press("Escape")
    app.expect_gone("push button", "Закрыть просмотр")
    app.expect("push button", "Изображение Зал.jpg")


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
