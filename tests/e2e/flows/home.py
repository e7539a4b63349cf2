"""The signed-in home: the chat list follows the socket, and opens from the cache."""

from harness import contains, flow


@flow(seed="default")
def message_changes_row(e2e):
    """A message that arrives on the socket changes its chat's row: preview and unread count."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.expect("list item", contains("Команда"))
    e2e.server.wait_for(lambda s: any(socket["signedIn"] for socket in s["sockets"]),
                        "the client's socket is signed in")
    e2e.server.deliver_message("Команда", "Борис Иванов", "Созвон переносится на 12:30")
    app.expect("list item", "Команда — Созвон переносится на 12:30 — непрочитанных: 1")


@flow(seed="default")
def restart_opens_from_cache(e2e):
    """Restarted on the same profile, the client shows its chats before the server lists them."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.expect("list item", contains("Релиз 1.0"))
    app.stop()

    e2e.server.hold("/v1/chats/*")
    app.launch()
    app.expect("list item", contains("Релиз 1.0"), limit=30)
    app.expect("list item", contains("Дизайн"))
    e2e.server.wait_for(lambda s: s["held"] > 0 and s["validSessions"] >= 1,
                        "the chat list request is still held (the rows came from the cache)")
    e2e.server.release()
    e2e.server.wait_for(lambda s: s["held"] == 0, "nothing held")
    app.expect("list item", contains("Команда"))


@flow(seed="default")
def open_chat_from_list(e2e):
    """A chat chosen in the list opens in the detail pane with its title and its messages."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.expect("label", "Выберите, кому хотели бы написать")
    app.click("list item", contains("Команда"))
    app.expect("heading", "Команда")
    app.expect("list item", contains("Планёрка сегодня в 11:00."))
    app.expect_gone("label", "Выберите, кому хотели бы написать")


@flow(seed="default")
def switch_sections_from_rail(e2e):
    """The rail switches the sections: threads, calls, settings, and back to the chats."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.expect("page tab", "Чаты")
    app.click("page tab", "Ветки")
    app.expect("heading", "Ветки")
    app.click("page tab", "Беседки")
    app.expect("label", "Выберите беседку слева, чтобы подключиться")
    app.click("push button", "Настройки")
    app.expect("heading", "SettingsDetail")
    app.activate("page tab", "Чаты")
    app.expect("heading", "Чаты")
    app.expect("label", "Выберите, кому хотели бы написать")


@flow(seed="default")
def open_and_close_information_pane(e2e):
    """The open chat's information action shows its information pane; closing it returns."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("list item", contains("Команда"))
    app.expect("heading", "Команда")
    app.click("push button", "Информация о чате")
    app.expect("heading", "GroupInfoScreen")
    app.click("push button", "Закрыть")
    app.expect_gone("heading", "GroupInfoScreen")
    app.expect("heading", "Команда")
