"""The signed-in home: the chat list follows the socket and opens from the cache; chats, sections
and information panes open from the list and the rail; `--demo --open` reaches a place."""

import os

from harness import contains, flow, starts_with
from harness.failures import FlowFailure
from harness.steps import poll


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
    # A rail button's name carries the unread count ("Чаты — непрочитанных: 127").
    app.expect("page tab", starts_with("Чаты"))
    app.click("page tab", starts_with("Ветки"))
    app.expect("heading", "Ветки")
    app.click("page tab", "Беседки")
    app.expect("label", "Выберите беседку слева, чтобы подключиться")
    app.click("push button", "Настройки")
    app.expect("label", "Выберите раздел")
    # A screen reader's action puts the focus on the tab; Space picks it, as Enter does.
    app.activate("page tab", starts_with("Чаты"))
    app.expect_focus("page tab", starts_with("Чаты"))
    app.press("space")
    app.expect("heading", "Чаты")
    app.expect("label", "Выберите, кому хотели бы написать")


@flow(seed="default")
def open_and_close_information_pane(e2e):
    """The open chat's information action shows its information pane; closing it returns."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("list item", contains("Команда"))
    app.expect("heading", "Команда")
    app.click("push button", "Настройки группы")
    app.expect("push button", "Редактировать группу")
    app.click("push button", "Назад")
    app.expect_gone("push button", "Редактировать группу")
    app.expect("heading", "Команда")


@flow(seed="default")
def demo_open_saves_the_place_and_quits(e2e):
    """`--demo --open chat:Команда --screenshot FILE` draws the group open, saves the picture
    and quits with 0, however far the cache of the fresh profile had got."""
    picture = os.path.join(e2e.out_dir, "open-chat.png")
    env = dict(e2e.desktop.env,
               QT_QPA_PLATFORM="offscreen",
               QUILLORA_DEMO_EMAIL=e2e.server.email,
               QUILLORA_DEMO_PASSWORD=e2e.server.password,
               ASAN_OPTIONS=":".join(filter(None, [e2e.desktop.env.get("ASAN_OPTIONS"),
                                                    "detect_leaks=0"])))
    args = [e2e.launcher, "--demo", "--server", e2e.server.url, "--profile", e2e.new_profile(),
            "--open", "chat:Команда", "--screenshot", picture]
    with e2e.step("the client opens the chat, saves its picture and quits", limit=60) as deadline:
        process = e2e.processes.start("client", args, env)
        poll(lambda: not process.running(), deadline, interval=0.1)
        if process.running():
            raise FlowFailure(f"the client did not quit within {deadline.seconds:.0f} s\n"
                              f"{e2e.tail(process.log_path)}")
        e2e.check_sanitizers(process)
        if process.exit_code() != 0:
            raise FlowFailure(f"the client quit with code {process.exit_code()}\n"
                              f"{e2e.tail(process.log_path)}")
        if not os.path.getsize(picture):
            raise FlowFailure("the picture is empty")

    # A title the demo workspace does not have: a message and a non-zero exit, no picture.
    missing = os.path.join(e2e.out_dir, "missing.png")
    args = [e2e.launcher, "--demo", "--server", e2e.server.url, "--profile", e2e.new_profile(),
            "--open", "chat:Нет такого", "--screenshot", missing]
    with e2e.step("an unknown title is reported and the client fails", limit=60) as deadline:
        process = e2e.processes.start("client-unknown", args, env)
        poll(lambda: not process.running(), deadline, interval=0.1)
        e2e.check_sanitizers(process)
        if process.running() or process.exit_code() == 0 or os.path.exists(missing):
            raise FlowFailure(f"an unknown title was not refused\n{e2e.tail(process.log_path)}")
