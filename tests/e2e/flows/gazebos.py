"""The gazebos: an owner makes one with the editor and manages it from its row's menu; in a call,
a colleague is invited from the invite sheet."""

from harness import contains, flow


def gazebo_titled(state, title):
    return next((g for g in state["gazebos"]["list"] if g["title"] == title), None)


@flow(seed="default", limit=180)
def create_switch_off_on_and_delete(e2e):
    """As owner: a gazebo made with the editor is listed; its menu switches it off and on, and
    deletes it after the confirmation."""
    title = "Ретро по пятницам"
    app = e2e.start_client()
    app.sign_in(e2e.server.email, e2e.server.password)
    app.click("page tab", "Беседки")
    app.expect("list item", "Утренний кофе")
    app.expect("list item", "Архив решений, Отключена")

    app.click("push button", "Создать беседку")
    app.expect("dialog", "Новая беседка")
    app.type_into("text", "Название", title)
    app.click("push button", "Сохранить")
    e2e.server.wait_for(lambda s: gazebo_titled(s, title) is not None,
                        "the server made the gazebo")
    app.expect_gone("dialog", "Новая беседка")
    app.expect("list item", title)

    # The row's menu from the keyboard: a click puts the focus on the row, Shift+F10 opens it.
    app.click("list item", title)
    app.press("shift+F10")
    app.click("menu item", "Отключить")
    e2e.server.wait_for(lambda s: (gazebo_titled(s, title) or {}).get("status") == "disabled",
                        "the gazebo is switched off on the server")
    app.expect("list item", f"{title}, Отключена")

    app.click("list item", f"{title}, Отключена")
    app.press("shift+F10")
    app.click("menu item", "Включить")
    e2e.server.wait_for(lambda s: (gazebo_titled(s, title) or {}).get("status") == "active",
                        "the gazebo is switched on again")
    app.expect("list item", title)

    app.click("list item", title)
    app.press("shift+F10")
    app.click("menu item", "Удалить")
    app.expect("dialog", "Удалить беседку?")
    app.click("push button", "Удалить")
    e2e.server.wait_for(lambda s: gazebo_titled(s, title) is None,
                        "the server deleted the gazebo")
    app.expect_gone("list item", title)
    app.expect("list item", "Утренний кофе")


@flow(seed="default")
def invite_a_colleague_from_the_sheet(e2e):
    """In the demo call, the invite sheet lists the colleagues who are not in it; the one picked
    gets the invitation from the server."""
    app = e2e.start_client(open="gazebo-invite")
    app.expect("dialog", "Пригласить в беседку", limit=45)
    app.expect_focus("text", "Найти коллегу")
    # Борис Иванов and Вера Кузнецова sit in the gazebo: the sheet leaves them out.
    app.expect("list item", contains("Глеб Орлов"))
    app.expect_gone("list item", contains("Борис Иванов"))
    app.click("list item", contains("Глеб Орлов"))
    app.expect_gone("dialog", "Пригласить в беседку")
    # The toast that says so may give way at once to the call's own notice (the demo's call has
    # no media server here), so the server is the witness.
    e2e.server.wait_for(lambda s: any(i["recipientId"] == "u4"
                                      for i in s["gazebos"]["invitations"]),
                        "the server has the invitation for Глеб Орлов")
