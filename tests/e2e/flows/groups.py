"""The group information screen of "Дизайн-ревью": roles and removal from the members tab,
copying the group's id, renaming the group, a new group picture, adding colleagues and a bot,
and a guest link invite, each checked on the server."""

import os
import shutil
import struct
import tempfile
import zlib

from harness import contains, flow, starts_with

GROUP = "Дизайн-ревью"


def start_at(e2e, target):
    """The client signed in as the demo person, with `--open TARGET` shown."""
    return e2e.start_client(args=["--demo", "--open", target],
                            env={"QUILLORA_DEMO_EMAIL": e2e.server.email,
                                 "QUILLORA_DEMO_PASSWORD": e2e.server.password})


def role_of(state, user_id):
    for member in state.chat(GROUP)["members"]:
        if member["userId"] == user_id:
            return member["role"]
    return None


def member_ids(state):
    return [member["userId"] for member in state.chat(GROUP)["members"]]


@flow(seed="default")
def make_an_administrator_and_remove_a_member(e2e):
    """On "Участники" a member becomes an administrator at once; another is removed only after
    the question."""
    app = start_at(e2e, "info:" + GROUP)
    app.expect("push button", "Редактировать группу", limit=45)
    app.click("push button", "Участники")
    app.click("list item", "Вера Кузнецова, Участник")
    app.press("shift+F10")
    app.click("menu item", "Сделать администратором")
    e2e.server.wait_for(lambda s: role_of(s, "u3") == "admin", "Вера is an administrator")
    app.expect("list item", "Вера Кузнецова, Администратор")

    app.click("list item", starts_with("Олег Сторонний"))
    app.press("shift+F10")
    app.click("menu item", "Исключить")
    app.expect("dialog", "Исключить Олег Сторонний?")
    app.click("push button", "Исключить")
    e2e.server.wait_for(lambda s: "g-oleg" not in member_ids(s), "Олег is no longer a member")
    app.expect_gone("list item", starts_with("Олег Сторонний"))


@flow(seed="default")
def copy_the_id_and_rename_the_group(e2e):
    """"ещё" → "Скопировать ID" says so; the edit form renames the group on the server."""
    app = start_at(e2e, "info:" + GROUP)
    app.click("push button", "ещё", limit=45)
    app.click("menu item", "Скопировать ID")
    app.expect("alert", "ID группы скопирован")

    app.click("push button", "Редактировать группу")
    app.expect("dialog", "Редактировать группу")
    app.click("text", "Название группы")
    app.press("ctrl+a")
    app.type("Design review")
    app.click("push button", "Сохранить")
    e2e.server.wait_for(lambda s: s.chat("c-review")["title"] == "Design review",
                        "the group is renamed")
    app.expect("heading", "Design review")


@flow(seed="default")
def add_two_colleagues_and_a_bot(e2e):
    """The add dialog picks two colleagues and the bot; the people are added first, then the
    bot. Escape closes it with nothing sent; by keyboard, Tab goes from the search (with text
    typed) to the candidates, Space picks the focused one, Tab goes on through "Отмена" to
    "Добавить", and Enter adds."""
    app = start_at(e2e, "info:" + GROUP)
    app.click("push button", "Участники", limit=45)
    before = set(member_ids(e2e.server.state()))
    app.click("push button", "Добавить участников")
    app.expect("dialog", "Добавить участников")
    app.expect_focus("text", "Найти коллегу или бота")
    app.press("Escape")
    app.expect_gone("dialog", "Добавить участников")
    assert set(member_ids(e2e.server.state())) == before, "Escape adds nobody"

    app.click("push button", "Добавить участников")
    app.expect("dialog", "Добавить участников")
    app.expect_focus("text", "Найти коллегу или бота")
    app.type("Глеб")
    app.expect_gone("check box", "Дарья Морозова")
    app.press("Tab")
    app.expect_focus("check box", "Глеб Орлов")
    app.press("space")
    app.expect("label", "Выбрано: 1")

    app.click("text", "Найти коллегу или бота")
    app.press("ctrl+a", "BackSpace")
    app.click("check box", "Дарья Морозова")
    app.click("check box", "Сборщик")
    app.expect("label", "Выбрано: 3")
    app.click("text", "Найти коллегу или бота")
    app.press("Tab")
    app.expect_focus("check box", "Сборщик")  # the list's first row, the bot
    app.press("Tab")
    app.expect_focus("push button", "Отмена")
    app.press("Tab")
    app.expect_focus("push button", "Добавить")
    assert set(member_ids(e2e.server.state())) == before, "nothing is added before Enter"
    app.press("Return")
    app.expect_gone("dialog", "Добавить участников")
    e2e.server.wait_for(lambda s: {"u4", "u5", "b-deploy"} <= set(member_ids(s)),
                        "Глеб, Дарья and the bot are members")


@flow(seed="default")
def invite_a_guest_by_link(e2e):
    """"Другие пространства" → "Пригласить" → "Создать приглашение" makes a link invite whose
    card shows its link."""
    app = start_at(e2e, "group-guests:" + GROUP)
    app.expect("list item", starts_with("Для подрядчиков"), limit=45)
    app.click("push button", "Пригласить")
    app.expect("label", "Ссылка для любого, у кого она будет")
    app.click("push button", "Создать приглашение")
    e2e.server.wait_for(lambda s: len(s.chat("c-review")["invites"]) == 3, "a third invite")
    app.expect("list item", contains("Ссылка на предъявителя"))


def _png(path, width=64, height=48):
    """Writes a small opaque PNG: bands of colour, so the crop editor has something to frame."""
    rows = b""
    for y in range(height):
        colour = bytes((40 + y * 4, 120, 200 - y * 3))
        rows += b"\x00" + colour * width
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
                  + chunk(b"IEND", b""))


@flow(seed="default")
def change_the_group_picture(e2e):
    """The edit form's "Изменить фото" → a picture chosen in the file dialog → the crop editor's
    "Установить фотографию" → "Сохранить": the server's group has the new picture."""
    # A short path: the dialog's path field is typed into one key at a time.
    folder = tempfile.mkdtemp(prefix="qg")
    picture = os.path.join(folder, "g.png")
    _png(picture)
    try:
        _change_the_picture(e2e, picture)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def _change_the_picture(e2e, picture):
    before = e2e.server.state().chat(GROUP)["avatarUrl"]
    app = start_at(e2e, "info:" + GROUP)
    app.click("push button", "Редактировать группу", limit=45)
    app.expect("dialog", "Редактировать группу")
    app.click("push button", "Изменить фото")
    # The file dialog: Ctrl+L gives its path field (the folder's path, selected), whose Enter
    # opens the file named there.
    app.expect("dialog", "Изменить фото")
    app.press("ctrl+l", "BackSpace")
    app.type(picture)
    app.press("Return")
    app.click("push button", "Установить фотографию")
    # The upload takes effect only when the form is saved.
    app.expect("label", "Фото загружено — сохраните, чтобы применить")
    assert e2e.server.state().chat(GROUP)["avatarUrl"] == before, "the picture changed before Сохранить"
    app.click("push button", "Сохранить")
    e2e.server.wait_for(lambda s: s.chat(GROUP)["avatarUrl"] not in (None, "", before),
                        "the group has the new picture")
    app.expect_gone("dialog", "Редактировать группу")
