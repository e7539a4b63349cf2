"""The tabs of a group's information screen: "Медиа" pages in while scrolling and a picture
opens the viewer, "Файлы" saves a file and shows its message in the chat, "Ветки" lists the
threads and the archived ones on "Архив", and "Беседка" lists the group gazebo's recordings."""

from harness import contains, flow, keys, starts_with

REVIEW = "Ревью макетов"


def requested(state, path):
    return bool(state.requests_to(path))


@flow(seed="default")
def media_pages_while_scrolling_and_opens_the_viewer(e2e):
    """The media grid reads its second page as the wheel scrolls it; a picture of that page
    opens the viewer, and Escape closes it."""
    app = e2e.start_client(open="info:" + REVIEW)
    app.click("push button", "Медиа", limit=45)
    app.expect("push button", "Макет 1.jpg")
    grid = app.expect("list", "Медиа")
    # The second page (pictures 31 to 44) and the tiles at its end come as the grid scrolls.
    last = "/v1/attachments/rv-media-43/download"
    with e2e.step("scroll the grid down with the wheel to its last pictures"):
        for _ in range(40):
            for _ in range(4):
                keys.click(*grid.centre, button=5)
            if requested(e2e.server.state(), last):
                break
    e2e.server.wait_for(lambda s: requested(s, last), "the last page's picture was fetched")
    app.click("push button", "Макет 43.jpg")
    app.expect("push button", "Закрыть просмотр")
    app.press("Escape")
    app.expect_gone("push button", "Закрыть просмотр")
    app.expect("push button", "Макет 43.jpg")


@flow(seed="default")
def files_save_and_show_the_message_in_the_chat(e2e):
    """A file row saves its file (said by a toast); its "Показать в чате" opens the
    conversation at the file's message."""
    app = e2e.start_client(open="info:" + REVIEW)
    app.click("push button", "Файлы", limit=45)
    app.click("push button", "Бриф.pdf")
    e2e.server.wait_for(lambda s: requested(s, "/v1/attachments/rv-file-01/download"),
                        "the row fetched its file")
    app.expect("alert", starts_with("Файл сохранён: Бриф"))
    app.click("push button", "Показать в чате", nth=0)
    app.expect_gone("push button", "Бриф.pdf")
    app.expect("heading", REVIEW)
    app.expect("list item", contains("Прикладываю Бриф.pdf"))


@flow(seed="default")
def threads_and_the_archived_ones(e2e):
    """"Ветки" lists the group's active threads; "Архив" adds the archived ones; a thread
    opens in the conversation pane."""
    app = e2e.start_client(open="info:" + REVIEW)
    app.click("push button", "Ветки", limit=45)
    app.expect("push button", "Иконки приложения")
    app.expect("push button", "Пустые состояния")
    app.expect_gone("push button", "Старый логотип")
    # The chat list's archive row has the same name; the tab's button is the second.
    app.click("push button", "Архив", nth=1)
    # The newest archived thread; the older one is below the fold of the short page.
    app.expect("push button", "Старый логотип")
    app.click("push button", "Иконки приложения")
    app.expect("heading", "Иконки приложения")


@flow(seed="default")
def the_gazebo_tab_lists_recordings(e2e):
    """"Беседка" of "Созвоны команды" is its group gazebo's recordings tab: its switch and its
    two recordings; a recording opens the history."""
    app = e2e.start_client(open="info:Созвоны команды")
    app.expect("check box", "Запись", limit=45)
    app.expect("push button", contains("Готова частично"))
    app.click("push button", contains("Готова частично"))
    app.expect("page tab", "Транскрипция")
