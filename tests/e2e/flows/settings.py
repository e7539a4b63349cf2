"""The settings section and the bots pane: the appearance, the sound switch, a new bot's key,
signing out from the account menu. (The own profile, the password and a toast that stays for a
screen reader are reached from the home in tour.settings_sections.)"""

from harness import contains, flow


def checked(element):
    return "checked" in element.states


@flow(seed="default")
def change_theme(e2e):
    """The appearance page lists the three modes as one radio group; choosing "Тёмная" marks it,
    and the arrow key moves the choice on to "Светлая"."""
    app = e2e.start_client(open="settings:appearance")
    app.expect("heading", "Оформление", limit=30)
    system = app.expect("radio button", "Системная")
    assert checked(system), "the system mode is the first choice"
    app.click("radio button", "Тёмная")
    app.wait_until(lambda a: checked(a.expect("radio button", "Тёмная")), "«Тёмная» chosen")
    assert not checked(app.expect("radio button", "Системная"))
    app.press("Down")
    app.wait_until(lambda a: checked(a.expect("radio button", "Светлая")), "«Светлая» chosen")


@flow(seed="default")
def toggle_sound_switch(e2e):
    """The sound switch of the notifications page turns off and on again."""
    app = e2e.start_client(open="settings:notifications")
    switch = app.expect("check box", "Звуки в приложении", limit=30)
    assert checked(switch), "sounds are on by default"
    app.click("check box", "Звуки в приложении")
    app.wait_until(lambda a: not checked(a.expect("check box", "Звуки в приложении")),
                   "the switch off")
    app.press("space")
    app.wait_until(lambda a: checked(a.expect("check box", "Звуки в приложении")),
                   "the switch on again")


@flow(seed="default")
def create_bot_and_read_key(e2e):
    """"Добавить" asks for a name; "Создать" makes the bot, whose key is shown once, and the card
    joins the list."""
    app = e2e.start_client(open="bots")
    app.expect("heading", "Боты", limit=30)
    app.expect("label", contains("в рабочем пространстве"))
    app.click("push button", "Добавить")
    app.type_into("text", "Название", "Deploy")
    app.click("push button", "Создать")
    e2e.server.wait_for(lambda s: "POST /v1/bots" in s["requests"], "the bot created")
    key = app.expect("label", contains("повторно он не показывается"))
    assert "bot-key-" in key.name, f"no key in {key.name!r}"
    app.click("push button", "Сохранил")
    app.expect_gone("label", contains("повторно он не показывается"))
    app.expect("list item", contains("Deploy"))


@flow(seed="default")
def sign_out_from_account_menu(e2e):
    """The account menu's "Выйти" signs out at once, to the sign-in screen."""
    app = e2e.start_client(open="settings")
    app.click("push button", "Меню аккаунта", limit=30)
    app.click("menu item", "Выйти")
    app.expect("text", "Почта", limit=30)
    e2e.server.wait_for(lambda s: s["validSessions"] == 0, "the session ended")
