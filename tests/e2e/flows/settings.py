"""The settings section and the bots pane: the appearance, the sound switch, a new bot's key,
signing out from the account menu; and, reached from the signed-in home by clicks and keys,
the own profile and the password in the detail pane, and a toast that stays for a screen reader."""

import subprocess
import time

from harness import FlowFailure, contains, flow, starts_with


def checked(element):
    return "checked" in element.states


def start_home(e2e):
    """The demo person's signed-in home, opened on nothing in particular."""
    return e2e.start_client(args=["--demo"],
                            env={"QUILLORA_DEMO_EMAIL": e2e.server.email,
                                 "QUILLORA_DEMO_PASSWORD": e2e.server.password})


def tab_to(app, role, name, presses=6):
    """Presses Tab until the keyboard focus is on the control."""
    for _ in range(presses - 1):
        app.press("Tab")
        try:
            app.expect_focus(role, name, limit=1)
            return
        except FlowFailure:
            pass  # on to the next control
    app.press("Tab")
    app.expect_focus(role, name)


def switch_screen_reader(e2e, on):
    """What a screen reader does as it starts: the accessibility bus launcher's
    ScreenReaderEnabled on the flow's session bus."""
    value = "true" if on else "false"
    with e2e.step(f"a screen reader {'starts' if on else 'stops'}"):
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                        "string:org.a11y.Status", "string:ScreenReaderEnabled",
                        f"variant:boolean:{value}"],
                       env=e2e.desktop.env, check=True, capture_output=True, timeout=10)


@flow(seed="default", limit=180)
def profile_password_and_a_lasting_toast_from_the_home(e2e):
    """From the home: Settings → "Профиль" saves a new job title on the server; "Пароль" changes
    the password, and the detail pane goes back to "Выберите раздел"; with a screen reader on, the
    toast of a saved file (it has an action) stays past its 7 s until it is closed."""
    app = start_home(e2e)
    app.click("push button", "Настройки", limit=45)
    app.click("push button", "Профиль")
    app.expect("heading", "Профиль")
    app.click("text", "Должность")
    app.press("ctrl+a", "BackSpace")
    app.type("Руководитель продукта")
    # The pane's "Сохранить" lies under the form: the keyboard reaches it.
    tab_to(app, "push button", "Сохранить")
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

    switch_screen_reader(e2e, True)
    app.click("page tab", starts_with("Чаты"))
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
