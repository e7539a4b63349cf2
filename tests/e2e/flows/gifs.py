"""The GIF picker over a chat: trending, a search, a pick with the keyboard, Escape."""

from harness import flow


def gif_messages(state, chat):
    return [message for message in state.messages(chat) if message["type"] == "gif"]


@flow(seed="default")
def search_and_pick_with_keyboard(e2e):
    """A search for "кот", Tab into the grid, an arrow and Enter send that GIF to the chat."""
    app = e2e.start_client(open="gifs:Команда")
    app.expect("text", "Search KLIPY", limit=30)
    app.expect("push button", "Танцующий круг", nth=0)
    before = len(e2e.server.state().requests_to("/v1/gifs/search"))

    app.type_into("text", "Search KLIPY", "кот")
    app.expect("push button", "Рыжий кот", nth=0)
    app.expect_gone("push button", "Танцующий круг")
    # The pause between key presses is the desktop's, not the fake clock's: the store's tests
    # hold the debounce to one request; here the results for the whole word are what counts.
    e2e.server.wait_for(lambda s: len(s.requests_to("/v1/gifs/search")) > before,
                        "a search request")

    app.press("Tab")
    app.expect_focus("list", "GIF: Рыжий кот")
    app.press("Right")
    app.expect_focus("list", "GIF: Кот машет лапой")
    app.press("Return")
    app.expect_gone("text", "Search KLIPY")
    e2e.server.wait_for(lambda s: len(gif_messages(s, "Команда")) == 1,
                        "one GIF message in Команда")


@flow(seed="default")
def escape_closes_without_sending(e2e):
    """Escape closes the picker; nothing is sent."""
    app = e2e.start_client(open="gifs:Команда")
    app.expect("push button", "Танцующий круг", nth=0, limit=30)
    app.press("Escape")
    app.expect_gone("text", "Search KLIPY")
    assert not gif_messages(e2e.server.state(), "Команда"), "the picker sent a GIF on Escape"
