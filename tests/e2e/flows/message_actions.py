"""Acting on messages: a reply from the hover bar, a reaction from the message menu, editing,
pinning and deleting one from the menu, copying a message, forwarding one to another chat,
deleting a selection of three and who read one's own message; the forward dialog and the
selection bar with the keyboard alone; reacting through the accessibility tree from the menu's
strip and with the chips under a message, pressed every way, and a chip that cannot react heard
as disabled; each checked on the server (or, for a copy, by pasting it back)."""

from harness import FlowFailure, contains, flow, starts_with


def message(state, chat, text):
    found = [m for m in state.messages(chat) if m["text"] == text]
    return found[-1] if found else None


def message_with_id(state, chat, message_id):
    found = [m for m in state.messages(chat) if m["id"] == message_id]
    return found[0] if found else None


def send_own(app, e2e, chat, text):
    """Sends `text` from the composer and returns the server's id of the message."""
    app.type_into("text", "Сообщение", text)
    app.press("Return")
    state = e2e.server.wait_for(lambda s: message(s, chat, text), f"{text!r} on the server")
    return message(state, chat, text)["id"]


@flow(seed="default", limit=240)
def reply_from_the_hover_bar(e2e):
    """Resting the pointer on a message shows its bar; "Ответить" there makes the next message a
    reply to it on the server."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    e2e.server.deliver_message("Команда", "Борис Иванов", "Who takes the review?")
    app.hover("list item", starts_with("Борис Иванов: Who takes the review?"))
    app.click("push button", "Ответить")
    app.type_into("text", "Сообщение", "I will take it")
    app.press("Return")
    source = message(e2e.server.state(), "Команда", "Who takes the review?")["id"]
    e2e.server.wait_for(
        lambda s: (message(s, "Команда", "I will take it") or {}).get("replyTo") == source,
        "the answer sent as a reply to the question")


@flow(seed="default", limit=300)
def edit_pin_and_delete_from_the_menu(e2e):
    """"Изменить" from an own message's menu puts its text in the composer's editor, and Enter
    saves the new text on the server; "Закрепить" pins it there; "Удалить" with its
    confirmation deletes it."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    sent = send_own(app, e2e, "Команда", "Release notes draft v1")
    app.click("list item", starts_with("Release notes draft v1"), nth=0, button=3)
    app.click("menu item", "Изменить")
    app.wait_until(lambda a: a.read("text", "Сообщение") == "Release notes draft v1",
                   "the message's text in the editor")
    app.press("ctrl+a", "BackSpace")
    app.type("Release notes final")
    app.press("Return")
    e2e.server.wait_for(
        lambda s: (message_with_id(s, "Команда", sent) or {}).get("text") == "Release notes final",
        "the new text saved on the server")
    app.wait_until(lambda a: a.read("text", "Сообщение") == "", "the composer empty again")

    app.click("list item", starts_with("Release notes final"), nth=0, button=3)
    app.click("menu item", "Закрепить")
    app.expect_gone("menu item", "Закрепить")
    e2e.server.wait_for(lambda s: (message_with_id(s, "Команда", sent) or {}).get("pinned"),
                        "the message pinned on the server")

    app.click("list item", starts_with("Release notes final"), nth=0, button=3)
    app.click("menu item", "Удалить")
    app.expect("dialog", "Удалить сообщение?")
    app.click("push button", "Удалить")
    e2e.server.wait_for(
        lambda s: (message_with_id(s, "Команда", sent) or {}).get("deleted")
        or (message_with_id(s, "Команда", sent) or {}).get("type") == "tombstone",
        "the message deleted on the server")


@flow(seed="default", limit=240)
def who_read_an_own_message(e2e):
    """"Кто прочитал" in an own message's menu in a group opens the sheet of that name, which
    asks the server for that message's receipts; Esc closes it."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    sent = send_own(app, e2e, "Команда", "Read this, everyone")
    chat = e2e.server.state().chat("Команда")["id"]
    app.click("list item", starts_with("Read this, everyone"), nth=0, button=3)
    app.click("menu item", "Кто прочитал")
    app.expect("dialog", "Кто прочитал")
    e2e.server.wait_until_requested(f"/v1/chats/{chat}/messages/{sent}/receipts")
    app.press("Escape")
    app.expect_gone("dialog", "Кто прочитал")


@flow(seed="default", limit=240)
def react_from_the_menu(e2e):
    """A right click on a message opens its menu; an emoji of its strip reacts on the server."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    e2e.server.deliver_message("Команда", "Борис Иванов", "Сборка 2.0 готова")
    app.expect("list item", starts_with("Борис Иванов: Сборка 2.0 готова"))
    app.click("list item", starts_with("Борис Иванов: Сборка 2.0 готова"), button=3)
    app.expect("menu item", "Ответить")
    app.click("push button", "👍")
    app.expect_gone("menu item", "Ответить")
    me = e2e.server.state().account(e2e.server.email)["id"]
    e2e.server.wait_for(
        lambda s: [me, "👍"] in (message(s, "Команда", "Сборка 2.0 готова") or {}).get("reactions", []),
        "the demo person's 👍 on the message")


def own_reaction(state, chat, text, me):
    found = [emoji for who, emoji in (message(state, chat, text) or {}).get("reactions", [])
             if who == me]
    return found[0] if found else None


def scroll_up_to(app, role, name, pages=30):
    """Pages the focused timeline up until the element is on screen. Each press waits for the
    rows to move before the next one: a key is sent at once but handled when the client gets to
    it, and on a busy machine two presses handled together would skip a page unseen."""
    def on_screen(elements):
        return any(e.role == role and e.name == name for e in elements)

    def rows(elements):
        return [(e.name, e.extents) for e in elements if e.role == "list item"]

    for _ in range(pages):
        before = app.elements()
        if on_screen(before):
            return
        app.press("Page_Up")
        try:
            app.wait_until(lambda a: on_screen(now := a.elements()) or rows(now) != rows(before),
                           "the timeline moved a page up", limit=10)
        except FlowFailure:
            break  # at the top: nothing moves any more
    app.expect(role, name)


@flow(seed="default", limit=240)
def react_from_the_menu_with_a_screen_reader(e2e):
    """An emoji of the menu's strip, pressed through the accessibility tree as a screen reader
    does, reacts on the server."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    e2e.server.deliver_message("Команда", "Борис Иванов", "Ревью в 15:00")
    app.click("list item", starts_with("Борис Иванов: Ревью в 15:00"), button=3)
    app.expect("menu item", "Ответить")
    app.activate("push button", "👍")
    app.expect_gone("menu item", "Ответить")
    me = e2e.server.state().account(e2e.server.email)["id"]
    e2e.server.wait_for(lambda s: own_reaction(s, "Команда", "Ревью в 15:00", me) == "👍",
                        "the demo person's 👍 on the message")


@flow(seed="default", limit=240)
def react_with_the_chips_under_a_message(e2e):
    """The reaction chips under a message act however they are pressed: the accessibility
    action a screen reader runs, a click, Enter and Space on the focused chip; each press
    changes the person's own reaction on the server."""
    app = e2e.start_client(open="chat:Все виды сообщений")
    app.expect("heading", "Все виды сообщений", limit=30)
    chat, text = "Все виды сообщений", "Выкатили сборку 1.0!"
    me = e2e.server.state().account(e2e.server.email)["id"]

    def reaction_is(emoji, what):
        e2e.server.wait_for(lambda s: own_reaction(s, chat, text, me) == emoji, what)

    app.click("list", "Сообщения")
    scroll_up_to(app, "push button", "👍 1, Поставить такую же")
    app.activate("push button", "👍 1, Поставить такую же")
    reaction_is("👍", "the demo person's 👍 instead of 🎉 on the server")
    app.click("push button", "👍 2, Ваша реакция")
    reaction_is(None, "the demo person's 👍 taken back on the server")
    app.expect_focus("push button", "👍 1, Поставить такую же")
    app.press("Return")
    reaction_is("👍", "the demo person's 👍 again after Enter")
    app.expect_focus("push button", "👍 2, Ваша реакция")
    app.press("space")
    reaction_is(None, "the demo person's 👍 taken back after Space")
    app.expect("push button", "👍 1, Поставить такую же")


@flow(seed="default", limit=240)
def an_inert_reaction_chip_is_heard_disabled(e2e):
    """A chip of an emoji the workspace does not offer is heard as disabled, and its press
    through the accessibility tree sends nothing; the chip beside it still reacts."""
    app = e2e.start_client(open="chat:Все виды сообщений")
    app.expect("heading", "Все виды сообщений", limit=30)
    chat, text = "Все виды сообщений", "Выкатили сборку 1.0!"
    me = e2e.server.state().account(e2e.server.email)["id"]
    state = e2e.server.state()
    reaction = (f"/v1/chats/{state.chat(chat)['id']}/messages/"
                f"{message(state, chat, text)['id']}/reaction")

    app.click("list", "Сообщения")
    scroll_up_to(app, "push button", "🔥 1, Поставить такую же")
    inert = app.expect("push button", "🔥 1, Поставить такую же")
    assert not inert.enabled, f"{inert.describe()} is heard as enabled"
    assert "focusable" not in inert.states, f"{inert.describe()} is heard as focusable"
    inert.obj.do_action(0)
    # The live chip's press goes out after the inert one's: once it is on the server, anything
    # the inert chip had sent would be there too.
    app.activate("push button", "👍 1, Поставить такую же")
    state = e2e.server.wait_for(lambda s: own_reaction(s, chat, text, me) == "👍",
                                "the demo person's 👍 instead of 🎉 on the server")
    sent = state.requests_to(reaction)
    assert sent == [f"PUT {reaction}"], f"the reactions sent: {sent}"


@flow(seed="default", limit=240)
def copy_a_message(e2e):
    """"Скопировать" puts the message's text on the clipboard: pasted into the composer, it
    reads the same."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    e2e.server.deliver_message("Команда", "Борис Иванов", "Copy me please 42")
    app.expect("list item", starts_with("Борис Иванов: Copy me please 42"))
    app.click("list item", starts_with("Борис Иванов: Copy me please 42"), button=3)
    app.click("menu item", "Скопировать")
    app.expect_gone("menu item", "Скопировать")
    app.click("text", "Сообщение")
    app.press("ctrl+v")
    app.wait_until(lambda a: a.read("text", "Сообщение") == "Copy me please 42",
                   "the pasted text in the composer")


@flow(seed="default", limit=240)
def forward_to_another_chat(e2e):
    """"Переслать" opens the dialog; the search finds "Релиз 1.0", and "Переслать" sends the
    message there."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    e2e.server.deliver_message("Команда", "Борис Иванов", "Forward this note")
    app.expect("list item", starts_with("Борис Иванов: Forward this note"))
    app.click("list item", starts_with("Борис Иванов: Forward this note"), button=3)
    app.click("menu item", "Переслать")
    app.expect("dialog", "Переслать сообщение")
    app.expect_focus("text", "Поиск чата")
    app.type("1.0")
    app.click("list item", "Релиз 1.0")
    app.click("push button", "Переслать")
    app.expect_gone("dialog", "Переслать сообщение")
    e2e.server.wait_for(
        lambda s: (message(s, "Релиз 1.0", "Forward this note") or {}).get("forwarded") is True,
        "the forwarded message in Релиз 1.0")


@flow(seed="default", limit=300)
def delete_a_selection(e2e):
    """"Выбрать" starts a selection; two more rows join it, and "Удалить" with its confirmation
    deletes all three on the server."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    texts = ["first to delete", "second to delete", "third to delete"]
    for text in texts:
        app.type_into("text", "Сообщение", text)
        app.press("Return")
        e2e.server.wait_for(lambda s, t=text: message(s, "Команда", t) is not None,
                            f"{text!r} on the server")
    app.expect("list item", starts_with("third to delete"), nth=0)
    app.click("list item", starts_with("first to delete"), nth=0, button=3)
    app.click("menu item", "Выбрать")
    app.expect("heading", "Выбрано: 1")
    app.click("check box", "second to delete")
    app.click("check box", "third to delete")
    app.expect("heading", "Выбрано: 3")
    app.click("push button", "Удалить")
    app.expect("dialog", "Удалить сообщения (3)?")
    app.click("push button", "Удалить", nth=1)
    e2e.server.wait_for(
        lambda s: all((message(s, "Команда", t) or {"deleted": True}).get("deleted")
                      or (message(s, "Команда", t) or {}).get("type") == "tombstone" for t in texts),
        "the three messages deleted on the server")


@flow(seed="default", limit=240)
def escape_leaves_a_selection_and_keeps_the_draft(e2e):
    """The selection bar takes the keyboard when it shows; Esc ends the selection and leaves
    the composer's half-written text as it was."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    e2e.server.deliver_message("Команда", "Борис Иванов", "Pick this one")
    app.type_into("text", "Сообщение", "half-written note")
    app.click("list item", starts_with("Борис Иванов: Pick this one"), button=3)
    app.click("menu item", "Выбрать")
    app.expect("heading", "Выбрано: 1")
    app.press("Escape")
    app.expect_gone("heading", "Выбрано: 1")
    app.wait_until(lambda a: a.read("text", "Сообщение") == "half-written note",
                   "the composer's text kept")


def forwarded_copies(state, chat, text):
    return [m for m in state.messages(chat) if m["text"] == text and m.get("forwarded")]


@flow(seed="default", limit=300)
def forward_with_the_keyboard_alone(e2e):
    """The forward dialog with the keyboard alone: Esc closes it and nothing is sent; then Tab
    goes from "Поиск чата" to the chats, Space chooses one, Tab goes on through the modes and
    "Отмена" to "Переслать", and Enter there forwards the message once."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    e2e.server.deliver_message("Команда", "Борис Иванов", "Keyboard forward note")
    row = starts_with("Борис Иванов: Keyboard forward note")
    app.expect("list item", row)

    app.click("list item", row, button=3)
    app.click("menu item", "Переслать")
    app.expect("dialog", "Переслать сообщение")
    app.expect_focus("text", "Поиск чата")
    app.press("Escape")
    app.expect_gone("dialog", "Переслать сообщение")

    app.click("list item", row, button=3)
    app.click("menu item", "Переслать")
    app.expect("dialog", "Переслать сообщение")
    app.expect_focus("text", "Поиск чата")
    app.type("1.0")
    app.expect("list item", "Релиз 1.0")
    app.press("Tab")
    app.expect_focus("list item", "Релиз 1.0")
    app.press("space")
    app.wait_until(lambda a: "selected" in a.expect("list item", "Релиз 1.0").states,
                   "Релиз 1.0 chosen")
    app.press("Tab")
    app.expect_focus("radio button", "Без автора")
    app.press("Tab")
    app.expect_focus("radio button", "Как своё")
    app.press("Tab")
    app.expect_focus("push button", "Отмена")
    app.press("Tab")
    app.expect_focus("push button", "Переслать")
    assert not forwarded_copies(e2e.server.state(), "Релиз 1.0", "Keyboard forward note"), \
        "nothing is forwarded before Enter"
    app.press("Return")
    app.expect_gone("dialog", "Переслать сообщение")
    e2e.server.wait_for(
        lambda s: len(forwarded_copies(s, "Релиз 1.0", "Keyboard forward note")) == 1,
        "the message forwarded once to Релиз 1.0")


@flow(seed="default", limit=300)
def copy_and_delete_a_selection_with_keys(e2e):
    """The selection bar's keys: Ctrl+C copies the picked message and ends the selection (pasted
    into the composer, it reads the same), and Delete asks about one's own message, whose
    confirmation deletes it on the server."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    e2e.server.deliver_message("Команда", "Борис Иванов", "Copy me with keys")
    app.click("list item", starts_with("Борис Иванов: Copy me with keys"), button=3)
    app.click("menu item", "Выбрать")
    app.expect("heading", "Выбрано: 1")
    app.press("ctrl+c")
    app.expect_gone("heading", "Выбрано: 1")
    app.click("text", "Сообщение")
    app.press("ctrl+v")
    app.wait_until(lambda a: "Copy me with keys" in a.read("text", "Сообщение"),
                   "the copied message pasted into the composer")
    app.press("ctrl+a", "BackSpace")

    sent = send_own(app, e2e, "Команда", "Delete me with keys")
    app.click("list item", starts_with("Delete me with keys"), nth=0, button=3)
    app.click("menu item", "Выбрать")
    app.expect("heading", "Выбрано: 1")
    app.press("Delete")
    app.expect("dialog", "Удалить сообщения (1)?")
    app.click("push button", "Удалить", nth=1)
    e2e.server.wait_for(
        lambda s: (message_with_id(s, "Команда", sent) or {}).get("deleted")
        or (message_with_id(s, "Команда", sent) or {}).get("type") == "tombstone",
        "the message deleted on the server")


