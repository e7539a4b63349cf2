"""The own profile screen and the direct chat's information screen: the profile's leave guard
(saving the profile from the settings is tour.settings_sections),
and the sound tile of a direct chat's information."""

from harness import contains, flow


def start_on(e2e, target):
    return e2e.start_client(args=["--demo", "--open", target],
                            env={"QUILLORA_DEMO_EMAIL": e2e.server.email,
                                 "QUILLORA_DEMO_PASSWORD": e2e.server.password})


def own_profile(state):
    return state.get("profile", {})


@flow(seed="default")
def leave_guard_keeps_the_text(e2e):
    """A changed field and Esc ask "Уйти без сохранения?"; "Остаться" keeps the typed text."""
    app = start_on(e2e, "profile")
    app.expect("heading", "Профиль", limit=45)
    app.click("text", "Должность")
    app.press("ctrl+a", "BackSpace")
    app.type("Черновик должности")
    app.press("Escape")
    app.expect("dialog", "Уйти без сохранения?")
    app.click("push button", "Остаться")
    app.expect_gone("dialog", "Уйти без сохранения?")
    app.expect("heading", "Профиль")
    app.wait_until(lambda a: a.read("text", "Должность") == "Черновик должности",
                   "the typed job title is still there")
    state = e2e.server.state()
    if own_profile(state).get("jobTitle") == "Черновик должности":
        raise AssertionError("the typed job title reached the server without a save")


@flow(seed="default")
def mute_from_direct_information(e2e):
    """The direct chat's information opens from its header; the sound tile mutes the chat."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("list item", contains("Борис Иванов"))
    app.click("push button", "Информация о контакте")
    app.expect("label", contains("Собираю планы и сроки релизов"))
    app.expect("label", "Руководитель проекта")
    app.click("push button", "Выключить звук")
    app.expect("push button", "Включить звук")
    e2e.server.wait_for(
        lambda s: any(chat["title"] == "Борис Иванов" and s["accountId"] in chat.get("mutedBy", [])
                      for chat in s["chats"]),
        "the server holds the chat muted")
    app.click("push button", "Назад")
    app.expect_gone("push button", "Включить звук")
