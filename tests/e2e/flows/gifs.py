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


def shown_tiles(app):
    """The GIF tiles inside the grid's frame, top to bottom and left to right, with their order
    among all the tiles of their name. Rows kept ready beyond the frame are hidden from the
    tree; a row cut by the frame's edge is listed when its centre lies inside."""
    elements = app.elements()
    grids = [element for element in elements
             if element.role == "list" and element.name.startswith("GIF") and element.extents]
    if not grids:
        return []
    left, top, width, height = grids[0].extents
    seen, shown = {}, []
    for element in elements:
        if element.role != "push button" or element.name not in _DEMO_GIF_NAMES:
            continue
        nth = seen.get(element.name, 0)
        seen[element.name] = nth + 1
        x, y = element.centre
        if left <= x < left + width and top <= y < top + height:
            shown.append((y, x, element.name, nth))
    return [(name, nth) for _, _, name, nth in sorted(shown)]


def tile_names(app):
    return [name for name, _ in shown_tiles(app)]


def click_shown_tile(app, name):
    nth = next(nth for shown, nth in shown_tiles(app) if shown == name)
    app.click("push button", name, nth=nth)


_DEMO_GIF_NAMES = {"Кот машет лапой", "Танцующий круг", "Ура!", "Спасибо", "Рыжий кот", "Привет"}


@flow(seed="default", limit=360)
def composer_button_search_pick_and_recents(e2e):
    """The composer's GIF button shows trending; "кот" shows cats after the pause with one
    search request; a picked cat is sent to the chat and, once the search is cleared, leads the
    picker's recents when it opens again."""
    app = e2e.start_client(open="chat:Команда")
    app.expect("heading", "Команда", limit=30)
    app.click("push button", "GIF")
    app.expect("text", "Search KLIPY", limit=30)
    app.expect("push button", "Танцующий круг", nth=0)
    assert e2e.server.state().requests_to("/v1/gifs/trending"), "no trending request"
    assert not e2e.server.state().requests_to("/v1/gifs/search"), "a search before any typing"

    app.type_into("text", "Search KLIPY", "кот")
    app.expect_gone("push button", "Танцующий круг")
    app.expect("push button", "Рыжий кот", nth=0)
    assert set(tile_names(app)) <= {"Рыжий кот", "Кот машет лапой"}, tile_names(app)
    searches = e2e.server.state().requests_to("/v1/gifs/search")
    assert len(searches) == 1, f"one search request expected, the server got {searches}"

    picked = "Рыжий кот"
    click_shown_tile(app, picked)
    app.expect_gone("text", "Search KLIPY")
    e2e.server.wait_for(lambda s: len(gif_messages(s, "Команда")) == 1, "one GIF message in Команда")
    sent = gif_messages(e2e.server.state(), "Команда")[0]
    assert "assetId" in str(sent["content"]), sent

    # The picker opens again on the search it showed; cleared, it shows the recents and trending.
    app.click("push button", "GIF")
    app.expect("text", "Search KLIPY", limit=30)
    app.click("push button", "Очистить поиск")
    app.expect("push button", "Танцующий круг", nth=0)
    # Trending alone starts with "Кот машет лапой"; the recent cat comes before it.
    shown = tile_names(app)
    assert shown and shown[0] == picked, f"the recent GIF does not lead the grid: {shown[:4]}"
    app.press("Escape")
    app.expect_gone("text", "Search KLIPY")
    assert len(gif_messages(e2e.server.state(), "Команда")) == 1, "Escape sent a GIF"
