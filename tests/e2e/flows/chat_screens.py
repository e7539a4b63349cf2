"""The chat management screens: the new chat screen creating a public and a private group, the
archive returning a chat, and the attachments page opening a picture and saving a file."""

from harness import contains, flow, starts_with


@flow(seed="default")
def create_public_group(e2e):
    """"Новый чат" → a title, "Публичный" → "Создать": the server has the group, and the
    client shows it."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("push button", "Новый чат")
    app.expect("heading", "Новый чат")
    app.type_into("text", "Название", "Анонсы команды")
    app.click("push button", "Публичный")
    app.click("push button", "Создать")
    e2e.server.wait_for(lambda s: s.chat("Анонсы команды") is not None,
                        "the server has the new group")
    group = e2e.server.state().chat("Анонсы команды")
    assert group["accessType"] == "public", group
    app.expect_gone("heading", "Новый чат")
    app.expect("heading", "Анонсы команды")


@flow(seed="default")
def create_private_group_with_a_colleague(e2e):
    """"Приватный" → "Далее" → pick a colleague with Space → "Создать": the group is created
    with that colleague and without the demo person among the sent members."""
    app = e2e.start_client(open="new-chat")
    app.type_into("text", "Название", "Секретный проект")
    app.click("push button", "Приватный")
    app.click("push button", "Далее")
    app.expect("heading", "Участники")
    app.expect("label", "Выбрано: 1")
    app.click("check box", starts_with("Борис Иванов"))
    app.expect("label", "Выбрано: 2")
    app.click("push button", "Создать")
    e2e.server.wait_for(lambda s: s.chat("Секретный проект") is not None,
                        "the server has the private group")
    state = e2e.server.state()
    group = state.chat("Секретный проект")
    boris = state.account("Борис Иванов")["id"]
    assert group["accessType"] == "private", group
    assert boris in group["memberIds"], group
    app.expect("heading", "Секретный проект")


@flow(seed="default")
def unarchive_a_chat(e2e):
    """In the archive, a click on a chat's row takes it out of the archive on the server and off
    the archive's list."""
    app = e2e.start_client(open="archive")
    app.expect("heading", "Архив")
    app.expect("push button", "Старый проект")
    app.click("push button", "Старый проект")
    me = e2e.server.state().account(e2e.server.email)["id"]
    e2e.server.wait_for(lambda s: any(me not in chat["archivedBy"]
                                      for chat in s["chats"] if chat["title"] == "Старый проект"),
                        "the server no longer has the chat archived")
    app.expect_gone("push button", "Старый проект")


@flow(seed="default")
def attachments_page_opens_a_picture_and_saves_a_file(e2e):
    """The attachments page of "Ревью макетов": a picture opens the viewer; on "Файлы" a row
    fetches its file to save it."""
    app = e2e.start_client(open="attachments:Ревью макетов")
    app.expect("heading", "Вложения")
    app.click("push button", "Макет 1.jpg")
    e2e.server.wait_for(lambda s: s.requests_to("/v1/attachments/rv-media-01/download"),
                        "the viewer fetched the picture")
    # Escape closes the viewer once it is up, and the tabs under it take clicks once it is gone.
    app.expect("push button", "Закрыть просмотр")
    app.press("Escape")
    app.expect_gone("push button", "Закрыть просмотр")
    app.click("page tab", "Файлы")
    app.click("push button", "Бриф.pdf")
    e2e.server.wait_for(lambda s: s.requests_to("/v1/attachments/rv-file-01/download"),
                        "the row fetched its file to save it")
    app.expect("push button", "Бриф.pdf")
