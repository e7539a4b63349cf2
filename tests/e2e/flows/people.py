"""People: a colleague's profile card over the home."""

from harness import flow


@flow(seed="default")
def profile_card(e2e):
    """A colleague's profile card: the name and job title are read out, Esc closes it."""
    app = e2e.start_client(args=["--demo", "--open", "user-card:Борис Иванов"],
                           env={"QUILLORA_DEMO_EMAIL": e2e.server.email,
                                "QUILLORA_DEMO_PASSWORD": e2e.server.password})
    app.expect("dialog", "Борис Иванов", limit=45)
    app.expect("label", "Борис Иванов")
    app.expect("label", "Руководитель проекта")
    # The card opens with the focus on its first action; Tab moves on to "Закрыть".
    app.expect_focus("push button", "Написать")
    app.press("Tab")
    app.expect_focus("push button", "Закрыть")
    app.press("Escape")
    app.expect_gone("dialog", "Борис Иванов")
    app.expect_gone("label", "Руководитель проекта")
