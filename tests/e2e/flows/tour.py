"""Tours of the program as a person walks it: each starts on the signed-in home, with no place
opened for it, and reaches the screens by clicks and keys alone. Each screen is recognised by a
landmark of its own (its title or first control), and each tour goes back the way it came. One
client start per tour."""

import re

from harness import contains, flow, starts_with


def _home(e2e):
    """The demo person signed in, on the home's chat list."""
    app = e2e.start_client(demo=True)
    app.expect("list item", starts_with("Команда —"), limit=30)
    return app


def _message(state, chat, text):
    found = [m for m in state.messages(chat) if m["text"] == text]
    return found[-1] if found else None


@flow(seed="default")
def settings_sections(e2e):
    """Settings from the rail: each section's item shows its screen in the detail pane, the
    account menu opens and closes; in a narrow window each section is a page of its own that
    Escape takes away."""
    app = _home(e2e)
    app.click("push button", "Настройки")
    app.expect("label", "Выберите раздел")
    for item, role, landmark in (("Профиль", "text", "Должность"),
                                 ("Пароль", "password text", "Текущий пароль"),
                                 ("Уведомления", "check box", "Звуки в приложении"),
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


@flow(seed="default", limit=150)
def calls_section(e2e):
    """The bots section, then the calls section from the rail: the gazebo editor, a gazebo's
    recordings down to a summary, the gazebo joined, its invite sheet and audio devices, back to
    the chats with the mini call card, and from it into the call again to hang up."""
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
    # A group's own gazebo is joined from its conversation header: see
    # conversation.start_a_thread_and_join_the_group_gazebo_from_the_home.


@flow(seed="default", limit=150)
def message_actions(e2e):
    """The composer's GIF picker, then a message's actions in a group, from its hover bar and its
    menu: a reply, an edit, a reaction, a forward to another chat, the new-thread sheet, a pin and
    a deletion, each seen on the server."""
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
    app.click("menu item", "Обсудить в ветке")
    app.expect("dialog", "Новая ветка")
    app.press("Escape")
    app.expect_gone("dialog", "Новая ветка")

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

