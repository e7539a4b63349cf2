"""Gazebo recordings: the history of a gazebo's recordings, a recording's transcript and player,
its summary, and a group's recordings tab with its recording switch."""

from harness import contains, flow


def gazebo_titled(state, title):
    return next((g for g in state["gazebos"]["list"] if g["title"] == title), None)


@flow(seed="default")
def read_a_transcript_and_its_summary(e2e):
    """The first gazebo's recordings: the ready one opens on its transcript, the play button
    says the demo's plain-http replay cannot load, "Итоги" reads a section, Esc goes back."""
    app = e2e.start_client(open="recordings")
    app.expect("push button", contains("Готова"), limit=45)
    app.expect("push button", contains("Обрабатывается"))
    app.expect("push button", contains("Срок хранения истёк"))
    app.click("push button", contains("Готова"))
    app.expect("page tab", "Транскрипция")
    app.expect("panel", "Плеер записи беседки")
    app.expect("push button", contains("Договорились. Оценку пришлю к среде."))
    # The client plays only https addresses: the demo's replay is refused, said under the
    # controls, and the button stays for another try.
    app.click("push button", "Воспроизвести")
    app.expect("label", "Не удалось загрузить запись")
    app.expect("push button", "Воспроизвести")

    app.click("page tab", "Итоги")
    app.expect("heading", "Решения")
    app.expect("label", "На этой неделе делаем поиск по файлам.")
    app.expect("push button", "Обновить")
    app.expect_gone("panel", "Плеер записи беседки")

    # Esc leaves the recording for the list, as it was; the page stays.
    app.press("Escape")
    app.expect("push button", contains("Обрабатывается"))
    app.expect_gone("page tab", "Итоги")
    app.expect("push button", "Назад")


@flow(seed="default")
def switch_a_groups_recording(e2e):
    """The group's recordings tab lists its two recordings; its "Запись" switch turns the
    group gazebo's recording on, on the server."""
    app = e2e.start_client(open="group-recordings")
    app.expect("check box", "Запись", limit=45)
    app.expect("push button", contains("Готова частично"))
    group = gazebo_titled(e2e.server.state(), "Команда")
    assert group is not None and not group.get("recordingEnabled"), group
    app.click("check box", "Запись")
    e2e.server.wait_for(lambda s: (gazebo_titled(s, "Команда") or {}).get("recordingEnabled"),
                        "the group gazebo records on the server")


@flow(seed="default", limit=180)
def open_the_history_from_the_call(e2e):
    """In the demo call, "Записи" lays the gazebo's recordings over the call; Esc takes them off
    and the call is there again."""
    e2e.desktop.env["QUILLORA_DEMO_CALLS"] = "1"
    app = e2e.start_client(open="call")
    app.expect("push button", "Покинуть беседку", limit=60)
    app.click("push button", "Записи")
    # The demo's call is in the group gazebo of "Команда": its two recordings.
    app.expect("list", "Записи беседки", limit=30)
    app.expect("push button", contains("Готова частично"))
    app.press("Escape")
    app.expect_gone("list", "Записи беседки")
    app.expect("push button", "Покинуть беседку")
