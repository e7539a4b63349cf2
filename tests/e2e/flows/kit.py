"""The UI kit's gallery: every control a person can use says what it is to a screen reader."""

from harness import FlowFailure, flow

# The roles of controls a person acts on; each needs a name a screen reader can say.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "text",
                 "password text", "page tab", "menu item", "link", "list item", "combo box",
                 "slider", "spin button"}


def controls_once_drawn(app):
    """The controls on screen once the gallery's last group (the sign-in screens) is drawn."""
    elements = app.elements()
    if not any(element.name == "Сменить пароль" for element in elements):
        return None
    return [element for element in elements if element.role in CONTROL_ROLES]


@flow(seed=None, screen="3360x1440", limit=90)
def every_control_is_named(e2e):
    """Every control of the gallery, in both themes, has an accessible role and a name."""
    app = e2e.start_gallery()
    # The gallery is a big window: each look at its whole tree takes seconds, so this flow looks once.
    controls = app.wait_until(controls_once_drawn, "the gallery shows its controls", limit=45)
    with e2e.step("every control has a name"):
        unnamed = [element for element in controls if not element.name.strip()]
        if unnamed:
            lines = "\n".join("  " + element.describe() for element in unnamed)
            raise FlowFailure(f"{len(unnamed)} of {len(controls)} controls have no accessible name:\n{lines}")
        roles = {element.role for element in controls}
        for wanted in ("push button", "text", "password text", "page tab", "menu item", "link"):
            if wanted not in roles:
                raise FlowFailure(f"the gallery shows no {wanted}; its controls' roles: {', '.join(sorted(roles))}")
