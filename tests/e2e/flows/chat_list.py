"""The chat list: a row's menu, and the one search field that finds chats, people and
messages."""

from harness import contains, flow, starts_with


def _row_names(app):
    return [element.name for element in app.elements() if element.role == "list item"]


@flow(seed="default")
def pin_from_row_menu(e2e):
    """A right click on a chat opens its menu; "Закрепить" pins it on the server and the row
    moves up among the pinned chats."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("list item", starts_with("Релиз 1.0"), button=3)
    app.expect("menu item", "Отключить уведомления")
    app.click("menu item", "Закрепить")
    app.expect_gone("menu item", "Закрепить")
    me = e2e.server.state().account(e2e.server.email)["id"]
    e2e.server.wait_for(lambda s: me in s.chat("Релиз 1.0")["pinnedBy"],
                        "the server has the chat pinned for the demo person")
    # The pinned group "Команда" and now "Релиз 1.0" lead the list.
    app.wait_until(lambda a: any(name.startswith("Релиз 1.0") for name in _row_names(a)[:2]),
                   "the row is among the first two")
    # Its menu now offers to unpin it.
    app.click("list item", starts_with("Релиз 1.0"), button=3)
    app.expect("menu item", "Открепить")
    app.press("Escape")
    app.expect_gone("menu item", "Открепить")


@flow(seed="default")
def open_person_from_search(e2e):
    """Typing a name lists that colleague among the people; a click opens the direct chat."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.expect("label", "Выберите, кому хотели бы написать")
    app.type_into("text", "Поиск", "Дарья")
    app.click("push button", starts_with("Дарья Морозова"))
    e2e.server.wait_for(lambda s: s.requests_to("/v1/chats/direct"),
                        "the client asked the server for the direct chat")
    # The chat opens in the detail pane in place of the empty one.
    app.expect_gone("label", "Выберите, кому хотели бы написать")


@flow(seed="default")
def message_result_opens_its_chat(e2e):
    """Words from a message find it under "Сообщения"; choosing the hit opens its chat."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.type_into("text", "Поиск", "пришлю в четверг")
    app.expect("heading", "Сообщения")
    app.click("list item", starts_with("Борис Иванов · "))
    app.expect("heading", "Борис Иванов")
    # The conversation shows the message (its row reads the text and then its time).
    app.expect("list item", contains("Да, пришлю в четверг вечером., "))
    # Escape in the field empties the query: the chats are back and the hit is gone.
    app.click("text", "Поиск")
    app.press("Escape")
    app.expect("list item", starts_with("Команда"))
    app.expect_gone("heading", "Сообщения")
