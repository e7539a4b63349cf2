"""Workspace administration: invitations, members' roles and access, switching, creating and
deleting workspaces, each checked on the server."""

from harness import flow, starts_with


def start_at(e2e, target):
    """The client signed in as the demo person, with `--open TARGET` shown."""
    return e2e.start_client(args=["--demo", "--open", target],
                            env={"QUILLORA_DEMO_EMAIL": e2e.server.email,
                                 "QUILLORA_DEMO_PASSWORD": e2e.server.password})


@flow(seed="default")
def invite_by_email(e2e):
    """"Пригласить участников" opens the sheet; an e-mail invite is created on the server and its
    card shows on the invitations tab."""
    app = start_at(e2e, "members")
    app.expect("heading", "Участники", limit=45)
    app.expect("list item", starts_with("Вера Кузнецова, Админ"))
    app.click("push button", "Пригласить участников")
    app.expect("page tab", "Приглашённые")
    app.type_into("text", "Почта — если нужно письмом", "new.designer@partner.example")
    app.expect("label", "Уйдёт письмом, сработает только у него")
    app.click("push button", "Создать приглашение")
    e2e.server.wait_for(lambda s: any(invite["email"] == "new.designer@partner.example"
                                      and invite["state"] == "active" for invite in s.invites()),
                        "an active invite for new.designer@partner.example")
    app.expect("list item", starts_with("new.designer@partner.example"))


@flow(seed="default")
def promote_deactivate_and_give_access_back(e2e):
    """A member is made an administrator at once; their access is closed only after the
    confirmation, they move to "Отключённые", and access is given back from there."""
    app = start_at(e2e, "members")
    app.expect("heading", "Участники", limit=45)

    # The menu from the keyboard: the card takes the focus, Shift+F10 opens its actions.
    app.click("list item", starts_with("Борис Иванов"))
    app.press("shift+F10")
    app.click("menu item", "Назначить администратором")
    e2e.server.wait_for(lambda s: s.member("Борис Иванов")["role"] == "admin",
                        "Борис Иванов is an administrator")
    app.expect("list item", starts_with("Борис Иванов, Админ"))

    app.click("list item", starts_with("Глеб Орлов"))
    app.press("shift+F10")
    app.click("menu item", "Отключить доступ")
    app.expect("dialog", "Отключить Глеб Орлов?")
    app.click("push button", "Отключить")
    e2e.server.wait_for(lambda s: s.member("Глеб Орлов")["status"] == "inactive",
                        "Глеб Орлов's access is closed")
    app.expect_gone("list item", starts_with("Глеб Орлов"))

    app.click("page tab", "Отключённые")
    app.expect("list item", starts_with("Глеб Орлов, Отключён, Доступ закрыт"))
    app.click("list item", starts_with("Глеб Орлов"))
    app.press("shift+F10")
    app.click("menu item", "Вернуть доступ")
    e2e.server.wait_for(lambda s: s.member("Глеб Орлов")["status"] == "active",
                        "Глеб Орлов has access again")
    app.expect_gone("list item", starts_with("Глеб Орлов"))


@flow(seed="default")
def switch_workspace(e2e):
    """The switcher lists the demo person's workspaces; a row switches to its workspace, the page
    closes and the client works in that workspace from then on."""
    app = start_at(e2e, "workspaces")
    app.expect("heading", "Пространство", limit=45)
    app.expect("list item", "Команда Quillora, Владелец, текущее")
    app.expect("list item", starts_with("Архив 2025, Удаляется — осталось 12 дней"))
    app.click("list item", "Студия «Север», Владелец")
    app.expect_gone("heading", "Пространство")
    e2e.server.wait_for(lambda s: s["workspace"]["lastWorkspaceHeader"] == "w2",
                        "the client asks in the second workspace")


@flow(seed="default")
def create_workspace(e2e):
    """"Создать пространство" in the switcher: the name typed and Enter create the workspace on
    the server; the client enters it and both pages close."""
    app = start_at(e2e, "workspaces")
    app.expect("heading", "Пространство", limit=45)
    app.click("push button", "Создать пространство")
    app.expect("heading", "Новое пространство")
    app.type_into("text", "Название компании", "Лаборатория")
    app.press("Return")
    state = e2e.server.wait_for(
        lambda s: s.workspace("Лаборатория") and s["accountId"] in s.workspace("Лаборатория")["members"],
        "the workspace Лаборатория exists with the demo person in it")
    created = state.workspace("Лаборатория")["id"]
    app.expect_gone("heading", "Новое пространство")
    app.expect_gone("heading", "Пространство")
    e2e.server.wait_for(lambda s: s["workspace"]["lastWorkspaceHeader"] == created,
                        "the client asks in the new workspace")


@flow(seed="default")
def delete_and_restore_workspace(e2e):
    """Deleting a workspace asks for its name first; Enter deletes only once it matches; the
    workspace then waits for its purge and is restored from the same row."""
    app = start_at(e2e, "workspaces")
    app.expect("heading", "Пространство", limit=45)
    # The second row's delete button (the current workspace's comes first).
    app.click("push button", "Удалить пространство", nth=1)
    app.expect("dialog", "Удалить «Студия «Север»»?")
    app.expect_focus("text", "Название пространства")
    app.type("Студия")
    app.press("Return")
    app.expect("dialog", "Удалить «Студия «Север»»?")
    app.type(" «север»")
    app.press("Return")
    e2e.server.wait_for(lambda s: s.workspace("w2")["pendingDeletion"],
                        "Студия «Север» is pending deletion")
    app.expect("list item", starts_with("Студия «Север», Удаляется — осталось"))
    app.click("push button", "Восстановить", nth=0)
    e2e.server.wait_for(lambda s: not s.workspace("w2")["pendingDeletion"],
                        "Студия «Север» is active again")
    app.expect("list item", "Студия «Север», Владелец")


@flow(seed="default")
def onboarding_gate_restores_workspace(e2e):
    """An account whose only workspace is pending deletion signs in to the gate, which lists that
    workspace with its time left; "Восстановить" restores it on the server and opens the home."""
    app = start_at(e2e, "onboarding")
    app.expect("heading", "Нет рабочего пространства", limit=45)
    app.expect("label", "Удалённое пространство ещё можно вернуть")
    app.expect("push button", "Создать пространство")
    app.click("push button", "Восстановить Мастерская")
    e2e.server.wait_for(lambda s: not s.workspace("Мастерская")["pendingDeletion"],
                        "Мастерская is active again")
    app.expect_gone("heading", "Нет рабочего пространства")
