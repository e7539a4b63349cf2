"""Files into a chat: two pictures from the attachment menu's "Файл", a picture pasted with
Ctrl+V, two files dropped from another program. Each shows in the conversation and goes through
the uploads service (a grant under the client's version-7 id, the PUT to storage, complete)
before its message, all checked on the server."""

import os
import re
import struct
import zlib

from harness import contains, flow

_UUID_V7 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")


def write_picture(path, width, height, colour):
    """A plain PNG of one colour (what a person picks is a file on disk)."""
    row = b"\x00" + bytes(colour) * width
    body = zlib.compress(row * height)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", body))
        out.write(chunk(b"IEND", b""))
    return path


def pictures(e2e, names):
    folder = os.path.join(e2e.temp, "pictures")
    os.makedirs(folder, exist_ok=True)
    colours = [(0xE8, 0x4A, 0x5F), (0x2F, 0x6F, 0xD8), (0x3A, 0x9A, 0x5B)]
    return [write_picture(os.path.join(folder, name), 640, 480, colours[i % len(colours)])
            for i, name in enumerate(names)]


def uploaded(state, file_name):
    """The upload ids the server granted for files of this name, completed ones only."""
    return [upload_id for upload_id, upload in state["uploads"]["files"].items()
            if upload["fileName"] == file_name and upload["completed"]]


def sent_with(state, chat, upload_id):
    return [m for m in state.messages(chat) if upload_id in str(m["content"])]


def check_went_through_uploads(state, chat, file_name):
    """One completed upload of the file under a version-7 id: its grant, its PUT whole at the
    storage, its complete, then the message that carries it, in that order."""
    ids = uploaded(state, file_name)
    assert len(ids) == 1, f"{file_name}: expected one completed upload, the server has {ids}"
    upload_id = ids[0]
    assert _UUID_V7.match(upload_id), f"{file_name}: the upload id {upload_id} is not a version-7 UUID"
    puts = [put for put in state["uploads"]["puts"]
            if put["request"] == f"PUT /bucket/{upload_id}" and put["complete"] and put["status"] == 200]
    assert puts, f"{file_name}: no whole PUT of {upload_id} at the storage: {state['uploads']['puts']}"
    requests = state["requests"]
    grant = requests.index("POST /v1/uploads")
    complete = requests.index(f"POST /v1/uploads/{upload_id}/complete")
    messages = [i for i, line in enumerate(requests)
                if line.startswith("POST /v1/chats/") and line.endswith("/messages")]
    assert grant < complete, f"{file_name}: completed before any grant"
    assert any(i > complete for i in messages), f"{file_name}: no message sent after its complete"
    assert sent_with(state, chat, upload_id), f"{file_name}: no message in {chat} carries {upload_id}"
    return upload_id


def wait_for_uploads(e2e, chat, names):
    e2e.server.wait_for(lambda s: all(uploaded(s, name) and sent_with(s, chat, uploaded(s, name)[0])
                                      for name in names),
                        f"{', '.join(names)} uploaded and sent in {chat}", limit=60)
    state = e2e.server.state()
    return [check_went_through_uploads(state, chat, name) for name in names]


@flow(seed="default", limit=240)
def two_pictures_from_the_file_menu(e2e):
    """"Прикрепить" → "Файл" → two pictures: both show in the chat and are uploaded, then sent."""
    chosen = pictures(e2e, ["Закат.png", "Рассвет.png"])
    app = e2e.start_client(open="chat:Команда",
                           env={"QUILLORA_DEMO_CHOSEN_FILES": os.pathsep.join(chosen)})
    app.expect("heading", "Команда", limit=30)
    app.click("push button", "Прикрепить")
    app.expect("menu item", "Сниппет")
    app.click("menu item", "Файл")
    app.expect_gone("menu item", "Файл")
    # The two show at once as one album of pending pictures, before they are uploaded.
    app.expect("list item", contains("Альбом: 2"), nth=0, limit=30)
    wait_for_uploads(e2e, "Команда", ["Закат.png", "Рассвет.png"])


@flow(seed="default", limit=240)
def paste_a_copied_picture(e2e):
    """A picture copied in another program and pasted into the field with Ctrl+V is uploaded
    as "Вставленное изображение.png" and sent."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    e2e.desk.copy_picture()
    app.click("text", "Сообщение")
    app.expect_focus("text", "Сообщение")
    app.press("ctrl+v")
    wait_for_uploads(e2e, "Команда", ["Вставленное изображение.png"])
    assert app.read("text", "Сообщение") == "", "the paste put text into the field"


@flow(seed="default", limit=240)
def drop_two_files_from_another_program(e2e):
    """Two files dragged from another program and dropped on the conversation are uploaded and
    sent."""
    dropped = pictures(e2e, ["Схема.png", "Макет.png"])
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    field = app.expect("text", "Сообщение")
    e2e.desk.drag_files(dropped, onto=field)
    app.expect("list item", contains("Альбом: 2"), nth=0, limit=30)
    wait_for_uploads(e2e, "Команда", ["Схема.png", "Макет.png"])
