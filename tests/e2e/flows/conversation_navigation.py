"""Moving around a conversation: older history paged in while scrolling up, a quote that opens
the message's context, the in-chat search stepped through its hits, the pinned bar cycling
through the pins, and a thread followed, each checked against what the server holds."""

from harness import contains, flow, starts_with

HISTORY = "/v1/chats/c-team/messages"


def _history_reads(state):
    return [line for line in state.requests_to(HISTORY) if line.startswith("GET ")
            and line.split(" ", 1)[1] == HISTORY]


@flow(seed="default")
def scroll_up_to_older_history(e2e):
    """PageUp in the timeline scrolls a viewport at a time; near the top older pages load."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    before = len(_history_reads(e2e.server.state()))
    app.click("list", "Сообщения")
    for _ in range(12):
        app.press("Page_Up")
    e2e.server.wait_for(lambda s: len(_history_reads(s)) > before, "an older page read")
    app.press("End")
    app.expect("list item", contains("Возвращаюсь к тому старому обсуждению"))


@flow(seed="default")
def open_a_quoted_message(e2e):
    """The newest line quotes a message far above the loaded pages: its quote opens the message
    context screen, which goes back with Escape."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.click("push button", starts_with("Ответ на сообщение: "))
    app.expect("heading", "Контекст сообщения")
    app.expect("push button", "Назад к переписке")
    e2e.server.wait_for(
        lambda s: any("/v1/chats/c-team/messages" in line for line in s["requests"]),
        "the context's window read")
    app.press("Escape")
    app.expect_gone("heading", "Контекст сообщения")
    app.expect("heading", "Команда")


@flow(seed="default")
def search_in_a_chat_and_step_through_the_hits(e2e):
    """The chat's search finds the server's hits; Enter goes to the newest, "Раньше" to older
    ones, "Позже" back; Escape closes it."""
    app = e2e.start_client(open="chat-search:Команда")
    app.expect("heading", "Команда", limit=30)
    app.type_into("text", "Поиск в этом чате", "завтра")
    e2e.server.wait_for(lambda s: s.requests_to("/v1/chats/c-team/messages/search"),
                        "the search asked")
    app.expect("label", "30+")
    app.press("Return")
    app.expect("label", "1/30+")
    app.click("push button", "Раньше")
    app.expect("label", "2/30+")
    app.click("push button", "Позже")
    app.expect("label", "1/30+")
    app.click("push button", "Закрыть поиск")
    app.expect_gone("text", "Поиск в этом чате")


@flow(seed="default")
def open_the_pins_one_after_another(e2e):
    """The pinned bar starts at the newest of three pins; each click opens it and moves on."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.click("push button", starts_with("Закреплённое 3 из 3"))
    app.expect("push button", starts_with("Закреплённое 2 из 3"))
    app.click("push button", starts_with("Закреплённое 2 из 3"))
    app.expect("push button", starts_with("Закреплённое 1 из 3"))
    app.click("push button", starts_with("Закреплённое 1 из 3"))
    app.expect("push button", starts_with("Закреплённое 3 из 3"))


@flow(seed="default")
def follow_a_thread(e2e):
    """A thread not followed offers "Подписаться на ветку", which follows it on the server; its
    bell then shows the level "Все"."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.click("list", "Сообщения")
    app.press("Page_Up")
    app.click("push button", contains("Ветка «Разбор макетов»"))
    app.expect("heading", "Разбор макетов")
    app.click("push button", "Подписаться на ветку")
    e2e.server.wait_for(
        lambda s: s["accountId"] in s.chat("Разбор макетов")["joined"], "the thread followed")
    app.expect("push button", "Уведомления ветки: Все")


@flow(seed="default")
def change_a_threads_notifications_with_the_keyboard(e2e):
    """The bell's menu and the thread menu move with the arrows, choose with Enter and close with
    Escape, which goes no further: the thread stays open. Each choice reaches the server."""
    app = e2e.start_client(open="thread:План на квартал")
    app.expect("heading", "План на квартал", limit=30)

    def level(expected):
        e2e.server.wait_for(
            lambda s: s.chat("План на квартал")["notify"].get(s["accountId"]) == expected,
            f"the thread's notifications set to {expected}")

    # The bell: the current level "mentions" is not offered, so Down from "all" lands on "none".
    app.click("push button", "Уведомления ветки: Упоминания")
    app.expect_focus("menu item", "Все сообщения")
    app.press("Down")
    app.expect_focus("menu item", "Ничего")
    app.press("Return")
    level("none")
    app.expect("push button", "Уведомления ветки: Ничего")

    # The thread menu from its title: Escape closes it and leaves the thread where it is.
    app.click("push button", "Меню ветки")
    app.expect_focus("menu item", "Перейти в группу")
    app.press("Escape")
    app.expect_gone("menu item", "Перейти в группу")
    app.expect("heading", "План на квартал")

    # Again: down to the notifications submenu, Right opens it, Enter picks "all".
    app.click("push button", "Меню ветки")
    app.expect_focus("menu item", "Перейти в группу")
    app.press("Down")
    app.press("Down")
    app.expect_focus("menu item", "Уведомления")
    app.press("Right")
    app.expect_focus("menu item", "Все сообщения")
    app.press("Return")
    level("all")
    app.expect("push button", "Уведомления ветки: Все")
    app.expect_gone("menu item", "Перейти в группу")
