"""The composer: typing and Enter send, Shift+Enter breaks the line, a person mentioned from the
panel, a link preview removed before sending, a snippet from the attachment menu; each checked on
the server."""

import json

from harness import contains, flow


def sent_by_me(state, chat, text):
    return [m for m in state.messages(chat) if m["text"] == text]


@flow(seed="default", limit=240)
def send_a_message_with_enter(e2e):
    """Typing and Enter send the text once; Shift+Enter only breaks the line."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.type_into("text", "Сообщение", "Hello from the composer")
    app.press("shift+Return")
    app.type("second line")
    assert not sent_by_me(e2e.server.state(), "Команда", "Hello from the composer"), \
        "Shift+Enter sent the text"
    app.press("Return")
    e2e.server.wait_for(
        lambda s: len(sent_by_me(s, "Команда", "Hello from the composer\nsecond line")) == 1,
        "the two lines in Команда")
    app.expect("list item", contains("second line"), nth=0)
    assert app.read("text", "Сообщение") == "", "the field was not cleared"


@flow(seed="default", limit=240)
def mention_a_person_from_the_panel(e2e):
    """"@" opens the panel of the group's members; Enter picks the highlighted one, and the
    message goes out with the mention."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.type_into("text", "Сообщение", "@")
    app.expect("list", "Подсказки упоминаний")
    app.expect("push button", contains("Упомянуть"), nth=0)
    app.press("Return")
    app.expect_gone("list", "Подсказки упоминаний")
    app.type("hi")
    app.press("Return")

    def mentioned(state):
        for message in state.messages("Команда"):
            if message["text"].startswith("@") and message["text"].endswith(" hi"):
                return "mention" in json.dumps(message["content"])
        return False

    e2e.server.wait_for(mentioned, "a message in Команда with its mention")


@flow(seed="default", limit=240)
def remove_the_link_preview_and_send(e2e):
    """A link shows its preview above the field; "Убрать превью" removes it and the message is
    sent with its preview suppressed."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.type_into("text", "Сообщение", "see https://quillora.example/release")
    app.expect("label", contains("Выпуск 1.0: что нового"))
    app.click("push button", "Убрать превью")
    app.expect_gone("push button", "Убрать превью")
    app.press("Return")

    e2e.server.wait_for(
        lambda s: any("suppressLinkPreview" in json.dumps(m["content"])
                      for m in sent_by_me(s, "Команда", "see https://quillora.example/release")),
        "the message with the link, its preview suppressed, in Команда")


@flow(seed="default", limit=240)
def send_a_snippet_from_the_attachment_menu(e2e):
    """"Прикрепить" → "Сниппет": a title, a language chip and the code; "Отправить" sends one
    snippet and leaves the text being written in the field."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.type_into("text", "Сообщение", "draft stays")
    app.click("push button", "Прикрепить")
    app.click("menu item", "Сниппет")
    app.expect("dialog", "Сниппет")
    app.type_into("text", "Название, например main.dart", "greet.py")
    app.click("push button", "python")
    app.type_into("text", "Вставьте код", "print('привет')")
    # The composer's own send button, under the dialog, carries the same name; the dialog's
    # comes second in the tree, being drawn above the page.
    app.click("push button", "Отправить", nth=1)
    app.expect_gone("dialog", "Сниппет")

    def snippet(state):
        for message in state.messages("Команда"):
            content = json.dumps(message["content"], ensure_ascii=False)
            if message["type"] == "snippet" and "greet.py" in content:
                return message
        return None

    state = e2e.server.wait_for(lambda s: snippet(s) is not None, "the snippet in Команда")
    content = snippet(state)["content"]
    text = json.dumps(content, ensure_ascii=False)
    assert "print('привет')" in text and '"python"' in text, f"the snippet as sent: {text}"
    assert not sent_by_me(state, "Команда", "draft stays"), "the draft went out with the snippet"
    assert app.read("text", "Сообщение") == "draft stays", "the snippet took the composer's text"
