"""Tours of the program as a person walks it: each starts on the signed-in home, with no place
opened for it, and reaches the screens by clicks and keys alone. Each screen is recognised by a
landmark of its own (its title or first control), and each tour goes back the way it came. One
client start per tour."""

import re
import subprocess
import time

from harness import contains, flow, starts_with
from harness.a11y import matching


def _home(e2e):
    """The demo person signed in, on the home's chat list."""
    app = e2e.start_client(demo=True)
    app.expect("list item", starts_with("Команда —"), limit=30)
    return app


def _message(state, chat, text):
    found = [m for m in state.messages(chat) if m["text"] == text]
    return found[-1] if found else None


def _tab_to(app, role, name, presses=6):
    """Presses Tab until the keyboard focus is on the control. Each press waits for the focus to
    move before the next one, so a busy client handling two presses at once skips nothing."""
    def where():
        focused = app.focused()
        return focused.describe() if focused else None

    for _ in range(presses):
        before = where()
        app.press("Tab")
        app.wait_until(lambda a: (now := where()) is not None and now != before,
                       "the focus moved on")
        focused = app.focused()
        if focused and matching([focused], role, name):
            return
    app.expect_focus(role, name, limit=1)


def _switch_screen_reader_on(e2e):
    """What a screen reader does as it starts: the accessibility bus launcher's
    ScreenReaderEnabled on the flow's session bus."""
    with e2e.step("a screen reader starts"):
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                        "string:org.a11y.Status", "string:ScreenReaderEnabled",
                        "variant:boolean:true"],
                       env=e2e.desktop.env, check=True, capture_output=True, timeout=10)


@flow(seed="default", limit=180)
def settings_sections(e2e):
    """Settings from the rail: "Профиль" saves a new job title on the server, "Пароль" changes
    the password and the detail pane goes back to "Выберите раздел", the other sections show
    their screens, the account menu opens and closes; in a narrow window each section is a page
    of its own that Escape takes away; with a screen reader on, a saved file's toast (it has an
    action) stays past its 7 s until it is closed."""
    app = _home(e2e)
    app.click("push button", "Настройки")
    app.expect("label", "Выберите раздел")
    app.click("push button", "Профиль")
    app.expect("heading", "Профиль")
    app.click("text", "Должность")
    app.press("ctrl+a", "BackSpace")
    app.type("Руководитель продукта")
    # The pane's "Сохранить" lies under the form: the keyboard reaches it.
    _tab_to(app, "push button", "Сохранить")
    app.press("Return")
    e2e.server.wait_for(lambda s: s.get("profile", {}).get("jobTitle") == "Руководитель продукта",
                        "the server holds the new job title")

    app.click("push button", "Пароль")
    app.type_into("password text", "Текущий пароль", e2e.server.password)
    app.type_into("password text", "Новый пароль", "Sunny-Meadow-2026")
    app.type_into("password text", "Ещё раз", "Sunny-Meadow-2026")
    app.click("push button", "Сменить пароль")
    app.expect("label", "Выберите раздел")
    app.expect_gone("password text", "Текущий пароль")
    state = e2e.server.state()
    assert "POST /v1/auth/password/change" in state["requests"], "no password change reached the server"
    assert state["validSessions"] >= 1, "this device lost its session"

    for item, role, landmark in (("Уведомления", "check box", "Звуки в приложении"),
                                 ("Оформление", "radio button", "Тёмная"),
                                 ("Участники", "text", "Поиск по имени или почте")):
        app.click("push button", item)
        app.expect(role, landmark)
    app.click("push button", "Меню аккаунта")
    app.expect("menu item", "Удалить аккаунт")
    app.press("Escape")
    app.expect_focus("push button", "Меню аккаунта")

    # The narrow window: the settings overview alone, with the bottom bar.
    app.resize(500, 720)
    app.expect("page tab", "Настройки")
    for item, role, landmark in (("Пароль", "password text", "Текущий пароль"),
                                 ("Оформление", "radio button", "Тёмная")):
        app.click("push button", item)
        app.expect(role, landmark)
        app.press("Escape")
        app.expect("push button", "Команда Quillora")  # the overview, uncovered again
    # The members page's own back button takes off that page alone.
    app.click("push button", "Участники")
    app.expect("text", "Поиск по имени или почте")
    app.click("push button", "Назад")
    app.expect("push button", "Команда Quillora")
    app.expect("page tab", "Настройки")
    app.click("page tab", "Чаты")
    app.expect("list item", starts_with("Команда —"))

    # Wide again, the chat list shows more rows.
    app.resize(1280, 720)
    _switch_screen_reader_on(e2e)
    app.click("list item", contains("Фото и файлы"))
    app.click("push button", "План релиза.pdf", limit=30)
    app.expect("alert", starts_with("Файл сохранён: План релиза"))
    with e2e.step("the toast stays past the 7 s it would last without a screen reader"):
        until = time.monotonic() + 8 * e2e.options.time_scale
        while time.monotonic() < until:
            app.expect("alert", starts_with("Файл сохранён: План релиза"), limit=1)
    app.expect("push button", "Показать в папке")
    app.click("push button", "Закрыть")
    app.expect_gone("alert", starts_with("Файл сохранён: План релиза"))


@flow(seed="default")
def group_information(e2e):
    """A group's information from its conversation header: each tab by its content, the
    add-members dialog, the "ещё" menu and the edit dialog, and "поиск", which goes back to the
    conversation with its search open. On the way from the chat list: the new chat screen, the
    archive, and a colleague's card from a search result's picture."""
    app = _home(e2e)
    for control, role, landmark in (("Новый чат", "heading", "Новый чат"),
                                    ("Архив", "heading", "Архив")):
        app.click("push button", control)
        app.expect(role, landmark)
        app.press("Escape")
        app.expect_gone(role, landmark)
    app.type_into("text", "Поиск", "Глеб")
    app.click("push button", "Профиль: Глеб Орлов")
    app.expect("dialog", "Глеб Орлов")
    app.expect_focus("push button", "Написать")
    app.press("Escape")
    app.expect_gone("dialog", "Глеб Орлов")
    app.expect_focus("push button", "Профиль: Глеб Орлов")
    app.click("push button", "Очистить поиск")

    app.click("list item", starts_with("Команда —"))
    app.click("push button", "Настройки группы")
    app.expect("push button", "Редактировать группу")
    app.expect("label", "Беседка группы недоступна")  # "Команда" has no gazebo of its own
    app.click("push button", "Участники")
    app.click("push button", "Добавить участников")
    app.expect("dialog", "Добавить участников")
    app.press("Escape")
    app.click("push button", "Ветки")
    app.expect("push button", "План на квартал")
    for tab, landmark in (("Медиа", "Здесь пока нет фотографий и видео"),
                          ("Файлы", "Здесь пока нет файлов")):
        app.click("push button", tab)
        app.expect("label", landmark)
    app.click("push button", "ещё")
    app.expect("menu item", "Скопировать ID")
    app.press("Escape")
    app.click("push button", "Редактировать группу")
    app.expect("dialog", "Редактировать группу")
    app.press("Escape")
    app.click("push button", "поиск")
    app.expect("text", "Поиск в этом чате")
    app.press("Escape")
    app.expect_gone("text", "Поиск в этом чате")
    app.expect("heading", "Команда")


def _gazebo_requests(state, verb):
    return [r for r in state["requests"] if re.match(r"POST /v1/gazebos/[^/]+/" + verb + "$", r)]


@flow(seed="default", limit=210)
def calls_section(e2e):
    """The bots section, then the calls section from the rail: the gazebo editor, a gazebo's
    recordings down to a summary, the gazebo joined, its invite sheet and audio devices, back to
    the chats with the mini call card, and from it into the call again to hang up; then a group's
    own gazebo joined from its conversation header."""
    e2e.desktop.env["QUILLORA_DEMO_CALLS"] = "1"
    e2e.desktop.env["QUILLORA_DEMO_MICROPHONE"] = "1"
    app = _home(e2e)
    app.click("page tab", "Боты")
    app.expect("heading", "Боты")
    app.click("page tab", "Беседки")
    app.expect("label", "Выберите беседку слева, чтобы подключиться")
    app.click("push button", "Создать беседку")
    app.expect("dialog", "Новая беседка")
    app.press("Escape")
    app.expect_gone("dialog", "Новая беседка")
    app.click("list item", "Планёрка")
    app.click("push button", "Записи")
    app.expect("heading", "Записи беседки")
    app.click("push button", re.compile(r".*, Готова$"))
    app.click("page tab", "Итоги")
    app.expect("heading", "Краткое резюме")
    app.press("Escape")
    app.expect("heading", "Записи беседки")
    app.press("Escape")
    app.expect_gone("heading", "Записи беседки")

    app.click("push button", "Подключиться")
    app.expect("push button", "Покинуть беседку", limit=60)
    e2e.server.wait_for(lambda s: _gazebo_requests(s, "ticket"), "the client asked for a ticket")
    for control, dialog in (("Пригласить", "Пригласить в беседку"),
                            ("Микрофон и устройство вывода", "Аудиоустройства")):
        app.click("push button", control)
        app.expect("dialog", dialog)
        app.press("Escape")
        app.expect_gone("dialog", dialog)
        app.expect_focus("push button", control)

    app.click("page tab", starts_with("Чаты"))
    app.click("push button", "Вернуться в звонок «Планёрка»")
    app.expect("heading", "Планёрка")
    app.click("push button", "Покинуть беседку")
    e2e.server.wait_for(lambda s: _gazebo_requests(s, "leave"), "the leave on the server")
    app.expect_gone("push button", "Вернуться в звонок «Планёрка»")
    app.expect("list item", starts_with("Команда —"))

    # A group that owns a gazebo shows it in its conversation header; a click there joins.
    app.type_into("text", "Поиск", "Созвоны")
    app.click("list item", contains("Созвоны команды"))
    app.expect("heading", "Созвоны команды")
    app.click("push button", "Подключиться к беседке")
    gazebo = next(g for g in e2e.server.state()["gazebos"]["list"] if g["title"] == "Команда")
    ticket = f"POST /v1/gazebos/{gazebo['id']}/ticket"
    e2e.server.wait_for(lambda s: ticket in s["requests"], "the client asked for the gazebo's ticket")
    account = e2e.server.state()["accountId"]
    e2e.server.wait_for_media(
        lambda m: any(p["identity"] == account for room in m["rooms"].values() for p in room),
        "the demo person is in the media room", limit=60)
    # The header now shows the person in the gazebo.
    app.expect("push button", "1 в беседке. Подключиться", limit=30)


@flow(seed="default", limit=180)
def message_actions(e2e):
    """The composer's GIF picker, then a message's actions in a group, from its hover bar and its
    menu: a reply, an edit, a reaction, a forward to another chat, a pin, a deletion and a thread
    started on a message with the title proposed from it, each seen on the server."""
    app = _home(e2e)
    app.click("list item", starts_with("Команда —"))
    app.expect("heading", "Команда")
    app.click("push button", "GIF")
    app.expect("text", "Search KLIPY", limit=30)
    app.press("Escape")
    app.expect_gone("text", "Search KLIPY")

    app.hover("list item", starts_with("Борис Иванов: Всем привет! Планёрка"))
    app.click("push button", "Ответить")
    app.expect("push button", "Отменить ответ")
    app.type_into("text", "Сообщение", "See you at 11")
    app.press("Return")
    state = e2e.server.wait_for(lambda s: _message(s, "Команда", "See you at 11"),
                                "the reply on the server")
    sent = _message(state, "Команда", "See you at 11")
    assert sent.get("replyTo"), "the message went out as a reply"
    mine = starts_with("See you at 11")

    app.click("list item", mine, nth=0, button=3)
    app.click("menu item", "Изменить")
    app.expect("push button", "Отменить редактирование")
    app.press("ctrl+a", "BackSpace")
    app.type("See you at 11:30")
    app.press("Return")
    e2e.server.wait_for(lambda s: _message(s, "Команда", "See you at 11:30"),
                        "the edit on the server")
    mine = starts_with("See you at 11:30")

    app.click("list item", mine, nth=0, button=3)
    app.click("push button", "👍")
    app.expect("push button", starts_with("👍 1"))
    me = e2e.server.state().account(e2e.server.email)["id"]
    e2e.server.wait_for(
        lambda s: [me, "👍"] in (_message(s, "Команда", "See you at 11:30") or {}).get("reactions", []),
        "the reaction on the server")

    app.click("list item", mine, nth=0, button=3)
    app.click("menu item", "Переслать")
    app.expect("dialog", "Переслать сообщение")
    app.click("list item", "Релиз 1.0")
    app.click("push button", "Переслать")
    app.expect_gone("dialog", "Переслать сообщение")
    e2e.server.wait_for(lambda s: _message(s, "Релиз 1.0", "See you at 11:30"),
                        "the forward in «Релиз 1.0»")

    app.click("list item", mine, nth=0, button=3)
    app.click("menu item", "Закрепить")
    app.expect("push button", starts_with("Закреплённое"))
    e2e.server.wait_for(lambda s: (_message(s, "Команда", "See you at 11:30") or {}).get("pinned"),
                        "the pin on the server")

    app.click("list item", mine, nth=0, button=3)
    app.click("menu item", "Удалить")
    app.expect("dialog", "Удалить сообщение?")
    app.click("push button", "Удалить")
    app.expect_gone("list item", mine)
    e2e.server.wait_for(
        lambda s: not any(m["text"] == "See you at 11:30" and not m.get("deleted")
                          and m.get("type") != "tombstone" for m in s.messages("Команда")),
        "the deletion on the server")

    # A thread started from a message: its title is proposed from the message's first line, and
    # the thread the server made on it opens.
    question = "Кто возьмёт ревью релиза?"
    root = e2e.server.deliver_message("Команда", "Борис Иванов", question + "\nДетали в задаче")
    app.click("list item", starts_with("Борис Иванов: " + question), button=3)
    app.click("menu item", "Обсудить в ветке")
    app.expect("dialog", "Новая ветка")
    proposed = app.read("text", "Название ветки")
    assert proposed == question, f"the sheet proposed {proposed!r}"
    app.click("push button", "Начать ветку")
    state = e2e.server.wait_for(
        lambda s: any(c.get("rootMessageId") == root for c in s["chats"]),
        "the server made the thread on the message")
    thread = next(c for c in state["chats"] if c.get("rootMessageId") == root)
    assert thread["title"] == question and thread["type"] == "thread", thread
    app.expect("heading", question)
    app.expect("label", "Ветка в «Команда»")


@flow(seed="default")
def workspace_menu(e2e):
    """The workspace item of the settings: the switcher with its creation page and a delete
    dialog; then the members screen with its tabs, a member's menu and a new invitation."""
    app = _home(e2e)
    app.click("push button", "Настройки")
    app.click("push button", "Команда Quillora")
    app.expect("heading", "Пространство")
    app.click("push button", "Создать пространство")
    app.expect("heading", "Новое пространство")
    app.press("Escape")
    app.expect_gone("heading", "Новое пространство")
    app.click("push button", "Удалить пространство", nth=1)
    app.expect("dialog", "Удалить «Студия «Север»»?")
    app.press("Escape")
    app.expect_gone("dialog", "Удалить «Студия «Север»»?")
    # The focus is back on the switcher, so Escape leaves it.
    app.press("Escape")
    app.expect_gone("heading", "Пространство")

    app.click("push button", "Участники")
    app.click("list item", starts_with("Борис Иванов, boris"), button=3)
    app.expect("menu item", "Назначить администратором")
    app.press("Escape")
    app.click("page tab", "Отключённые")
    app.expect("list item", starts_with("Евгений Соколов"))
    app.click("page tab", "Приглашённые")
    app.expect("list item", starts_with("Команда поддержки"))
    app.click("page tab", "Активные")
    app.click("push button", "Пригласить участников")
    app.expect("dialog", "Новая ссылка")
    app.press("Escape")
    app.expect_gone("dialog", "Новая ссылка")
    app.expect("page tab", "Приглашённые")

