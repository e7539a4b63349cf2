"""The sign-in screens: e-mail and password, by pointer and through the accessibility tree alone,
a wrong password, and a new account's sign-up."""

from harness import contains, flow, starts_with


@flow(seed="default")
def password_sign_in(e2e):
    """A fresh profile signs in with e-mail and password and arrives at the workspace's chats."""
    app = e2e.start_client()
    app.expect("push button", "Продолжить")
    app.type_into("text", "Почта", e2e.server.email)
    app.click("push button", "Продолжить")
    app.type_into("password text", "Пароль", e2e.server.password)
    app.click("push button", "Войти")
    app.expect("list", "Чаты", limit=30)
    app.expect("list item", contains("Команда"))
    app.expect("list item", contains("Борис Иванов"))
    e2e.server.wait_for(lambda s: s["validSessions"] == 1, "one valid session")


@flow(seed="default")
def screen_reader_signs_in(e2e):
    """A screen reader signs in through the accessibility tree alone.
    "Продолжить" is heard disabled until an e-mail is typed; then its press and that of "Войти"
    reach the workspace's chats."""
    app = e2e.start_client()
    idle = app.expect("push button", "Продолжить")
    assert not idle.enabled, f"{idle.describe()} is heard as enabled with no e-mail typed"
    app.type_into("text", "Почта", e2e.server.email)
    app.activate("push button", "Продолжить")
    app.type_into("password text", "Пароль", e2e.server.password)
    app.activate("push button", "Войти")
    app.expect("list", "Чаты", limit=30)
    e2e.server.wait_for(lambda s: s["validSessions"] == 1, "one valid session")


@flow(seed="default")
def wrong_password(e2e):
    """A wrong password shows the server's refusal in the screen's words and stays on the step."""
    app = e2e.start_client()
    app.type_into("text", "Почта", e2e.server.email)
    app.press("Return")
    app.type_into("password text", "Пароль", "not-the-password")
    app.press("Return")
    app.expect("alert", "Неверная почта или пароль")
    app.expect("password text", "Пароль")
    app.expect("push button", "Войти")
    e2e.server.wait_for(lambda s: s["validSessions"] == 0, "no session handed out")


@flow(seed="default")
def sign_up_with_code(e2e):
    """A new e-mail goes through the code step and the name and password step to the home."""
    email = "dina@quillora.local"
    app = e2e.start_client()
    app.type_into("text", "Почта", email)
    app.press("Return")
    code = e2e.server.code_for(email)
    app.type_into("text", "Код из письма", code)
    app.type_into("text", "Ваше имя", "Дина Морозова")
    app.type_into("password text", "Придумайте пароль", "Sunny-Meadow-42")
    app.type_into("password text", "Повторите пароль", "Sunny-Meadow-42")
    app.press("Return")
    app.expect("list", "Чаты", limit=30)
    e2e.server.wait_for(
        lambda s: (s.account(email) or {}).get("displayName") == "Дина Морозова"
        and s.account(email)["hasPassword"],
        "the new account with its name and password")



@flow(seed="default")
def keyboard_only(e2e):
    """Tab, Enter and Space alone take a person through the sign-in steps, back and forth."""
    app = e2e.start_client()
    app.expect_focus("text", "Почта")
    app.type(e2e.server.email)
    app.press("Tab")
    app.expect_focus("push button", "Продолжить")
    app.press("Return")
    app.expect_focus("password text", "Пароль")
    app.press("Tab")
    app.expect_focus("link", "Забыли пароль?")
    app.press("Tab")
    app.expect_focus("push button", "Назад")
    app.press("space")
    app.expect_focus("text", "Почта")
    app.press("Return")
    app.expect_focus("password text", "Пароль")
    app.type(e2e.server.password)
    app.press("Tab")
    app.expect_focus("push button", "Войти")
    app.press("Return")
    app.expect("list", "Чаты", limit=30)
    # The home's Tab order: the rail's sections and its settings button, then the sidebar's
    # header button, its search field and its list.
    for section in ("Чаты", "Ветки", "Беседки", "Боты"):
        app.press("Tab")
        app.expect_focus("page tab", starts_with(section))
    app.press("Tab")
    app.expect_focus("push button", "Настройки")
    app.press("Tab")
    app.expect_focus("push button", "Новый чат")
    app.press("Tab")
    app.expect_focus("text", "Поиск")
    app.press("Tab")
    # A row on screen takes the focus, whatever arrived above the list's current row before.
    first = app.expect_focus("list item")
    app.press("Down")
    app.expect_focus("list item", other_than(first.name))


def other_than(name):
    """A name test: any name but `name`."""
    def test(candidate):
        return candidate != name
    test.description = f"other than {name!r}"
    return test
