"""The conversation view: a chat opened from the list reads its rows, newest at the bottom,
the header names the chat and opens its information; from the signed-in home, the keyboard alone
picks a message, opens its menu and answers it. (A thread started from a message and a group's
gazebo joined from its header are in tour.message_actions and tour.calls_section.)"""

from harness import contains, flow, starts_with


def start_home(e2e):
    """The demo person's signed-in home, opened on nothing in particular."""
    return e2e.start_client(args=["--demo"],
                            env={"QUILLORA_DEMO_EMAIL": e2e.server.email,
                                 "QUILLORA_DEMO_PASSWORD": e2e.server.password})


@flow(seed="default")
def read_rows_of_a_chat(e2e):
    """A group opened from the list shows its newest messages with their authors; the header's
    title area opens the group's information."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("list item", contains("Команда"))
    app.expect("heading", "Команда")
    app.expect("label", "Групповой чат")
    app.expect("list item", contains("Планёрка сегодня в 11:00."))
    app.expect("list item", contains("Отлично, тогда начнём без спешки., "))
    app.click("push button", "Настройки группы")
    app.expect("push button", "Редактировать группу")


@flow(seed="default")
def read_bubbles_and_open_a_thread_from_its_chip(e2e):
    """A chat of every kind of message reads its bubbles (author, text, time) and lists a
    bubble's mention; the thread chip opens the thread."""
    app = e2e.start_client(open="chat:Все виды сообщений")
    app.expect("heading", "Все виды сообщений", limit=30)
    root = app.expect("list item", contains("Вера Кузнецова: @Борис, давайте обсудим выпуск"))
    assert "Упоминание: Борис Иванов" in root.description, root.description
    app.expect("push button", "Итоги звонка готовы")
    app.click("push button", contains("Ветка «Выпуск 1.0», 3 ответа"))
    app.expect("heading", "Выпуск 1.0")
    app.expect("label", contains("Ветка в «Все виды сообщений»"))


@flow(seed="default")
def screen_reader_opens_the_group_settings_from_the_header(e2e):
    """The header's title area, pressed through the accessibility tree as a screen reader does,
    opens the group's information."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.activate("push button", "Настройки группы")
    app.expect("push button", "Редактировать группу")


@flow(seed="default")
def open_an_albums_picture_in_the_gallery(e2e):
    """An album of four pictures reads as one message; a picture of it opens the album's
    gallery, which Escape closes."""
    app = e2e.start_client(open="chat:Все виды сообщений")
    app.expect("heading", "Все виды сообщений", limit=30)
    app.expect("list item", contains("Борис Иванов: Альбом: 4"))
    app.click("push button", "Изображение Выпуск 2.png")
    app.expect("list", "Альбом")
    app.press("Escape")
    app.expect_gone("list", "Альбом")


@flow(seed="default", limit=180)
def accept_a_gazebo_invitation_from_its_card(e2e):
    """The invitation card in the group joins its gazebo: the server issues the invitation's
    ticket and the client is in the call."""
    # The demo server runs its loopback media server only when a flow asks for calls.
    e2e.desktop.env["QUILLORA_DEMO_CALLS"] = "1"
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.click("push button", "Подключиться")
    e2e.server.wait_for(lambda s: len(s.requests_to("/v1/gazebo-invitations/")) >= 1,
                        "the client asked for the invitation's ticket")
    app.expect("push button", "Покинуть беседку", limit=60)


@flow(seed="default")
def open_a_recordings_summary_from_its_card(e2e):
    """The summary notice is a card that opens the gazebo's recording on its summary: the
    server is asked for that session's summary and its decisions show."""
    app = e2e.start_client(open="chat:Все виды сообщений")
    app.expect("heading", "Все виды сообщений", limit=30)
    app.click("push button", "Итоги звонка готовы")
    e2e.server.wait_for(
        lambda s: any("/recording-sessions/7c9e6679-7425-40de-944b-e07fc1f90ae7/summary" in line
                      for line in s["requests"]),
        "the recording's summary asked")
    app.expect("page tab", "Итоги", limit=30)
    app.expect("heading", "Решения")
    app.expect("label", "На этой неделе делаем поиск по файлам.")


def shift_tab_to(app, role, name, most=10):
    """Shift+Tab, one control at a time, until the focus is on this element."""
    for _ in range(most):
        before = app.focused()
        before = before.describe() if before else None
        app.press("shift+Tab")
        app.wait_until(lambda a: a.focused() is not None and a.focused().describe() != before,
                       "the focus moved back")
        now = app.focused()
        if now.role == role and now.name == name:
            return
    app.expect_focus(role, name)


def reply_to(state, chat, text):
    found = [m for m in state.messages(chat) if m["text"] == text]
    return found[-1].get("replyTo") if found else None


@flow(seed="default", limit=240)
def pick_a_message_and_answer_it_with_the_keyboard(e2e):
    """From the home, Tab leaves the composer without typing a tab; in the transcript Up and
    Down move from message to message, the Menu key opens the one reached (Escape gives the
    keyboard back to it), and its "Ответить" makes the next message a reply on the server."""
    app = start_home(e2e)
    app.click("list item", starts_with("Команда"), limit=45)
    app.expect("heading", "Команда")
    e2e.server.deliver_message("Команда", "Борис Иванов", "Who takes the review?")
    e2e.server.deliver_message("Команда", "Вера Кузнецова", "I can after lunch")
    app.expect("list item", starts_with("Вера Кузнецова: I can after lunch"))

    app.expect_focus("text", "Сообщение")
    app.press("Tab")
    app.expect_focus("push button", "GIF")
    assert app.read("text", "Сообщение") == "", "Tab typed into the composer"

    # Back through the composer and the pinned bar to the transcript.
    shift_tab_to(app, "list", "Сообщения")
    app.press("Up")
    app.expect_focus("list item", starts_with("Вера Кузнецова: I can after lunch"))
    app.press("Up")
    app.expect_focus("list item", starts_with("Борис Иванов: Who takes the review?"))
    app.press("Down")
    app.expect_focus("list item", starts_with("Вера Кузнецова: I can after lunch"))
    app.press("Up")
    app.expect_focus("list item", starts_with("Борис Иванов: Who takes the review?"))

    app.press("Menu")
    app.expect("menu item", "Ответить")
    app.press("Escape")
    app.expect_gone("menu item", "Ответить")
    app.expect_focus("list item", starts_with("Борис Иванов: Who takes the review?"))

    app.press("shift+F10")
    app.press("Down")
    app.expect_focus("menu item", "Ответить")
    app.press("Return")
    app.expect_focus("text", "Сообщение")
    app.expect("label", "Who takes the review?")
    app.type("I will take it")
    app.press("Return")
    source = [m for m in e2e.server.state().messages("Команда")
              if m["text"] == "Who takes the review?"][-1]["id"]
    e2e.server.wait_for(lambda s: reply_to(s, "Команда", "I will take it") == source,
                        "the answer sent as a reply to the question")
