"""The conversation view: a chat opened from the list reads its rows, newest at the bottom,
the header names the chat and opens its information."""

from harness import contains, flow


@flow(seed="default")
def read_rows_of_a_chat(e2e):
    """A group opened from the list shows its newest messages with their authors; the header's
    title area opens the group's information."""
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("list item", contains("Команда"))
    app.expect("heading", "Команда")
    app.expect("label", "Групповой чат")
    app.expect("list item", contains("Планёрка сегодня в 11:00."))
    app.expect("list item", contains("Отлично, тогда начнём без спешки., "))
    app.click("push button", "Настройки группы")
    app.expect("heading", "GroupInfoScreen")
