// The GIF picker drawn in both themes: at 1280 × 720 the popover over a plain window at its
// anchor with search results (generated GIFs and the credit), recents first, loading, nothing
// found and a failure with its retry; at 480 × 800 the touch sheet. Keyboard, pointer and
// screen-reader rules are checked on the drawn views.

#include "../../ui/kit/kit_render_support.h"
#include "../../ui/kit/render_input.h"
#include "api_fixture.h"
#include "fake_server_gifs.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/gif_store.h"
#include "features/attachments/data/http_gifs_api.h"
#include "features/attachments/presentation/gif_panel_view_model.h"
#include "features/attachments/presentation/gif_preview_item.h"
#include "features/attachments/presentation/gif_scope.h"
#include "pending.h"
#include "render_harness.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QAccessible>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// The directory comes from the build as a string literal, so the compiler joins it with the file
// name inside QStringLiteral. The macro has to stay a plain literal for that to work.
QString backdrop()
{
    return QStringLiteral(QUILLORA_ATTACHMENTS_TEST_QML_DIR "/GifPickerBackdrop.qml");
}

// The theme's name is part of the result, so the light and dark runs of one scene do not write
// over each other's picture.
QString shot(const char *base, const Themed &theme)
{
    return pictureName(QStringLiteral("%1-%2").arg(QLatin1String(base), QLatin1String(theme.name)));
}

// An item without an accessible interface gives an empty string here, so a missing name shows as a
// failed comparison and not as a crash on a null node.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
    return node ? node->text(QAccessible::Name) : QString();
}

// NoRole stands in for a missing interface in the same way, and matches neither of the roles the
// tests ask for.
QAccessible::Role accessibleRole(QQuickItem *item)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
    return node ? node->role() : QAccessible::NoRole;
}

// Every preview of the tiles on screen has its first frame.
bool previewsReady(QQuickItem &root)
{
    // The grid may not exist yet while the popover is being built. The answer is then false, so a
    // caller polling through runUntil simply asks again.
    QQuickItem *grid = findItem(root, "gif-grid");
    if (!grid)
        return false;
    int ready = 0;
    int shown = 0;
    // The lambda calls itself for every child, so it needs a name it can capture by reference; a
    // std::function gives it one where auto could not.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (auto *preview = qobject_cast<GifPreviewItem *>(item)) {
            // Hidden previews enter neither count. Rows kept ready outside the grid's frame are
            // hidden, and the wait must not depend on them.
            if (preview->isVisible()) {
                ++shown;
                ready += preview->ready() ? 1 : 0;
            }
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(grid);
    // Without the first condition a grid with no tiles would count as ready, since 0 == 0, and the
    // picture could be taken before the first page is laid out.
    return shown > 0 && ready == shown;
}

// Drives the real store, HTTP client and downloader against the fake server, with only the clock
// moved by hand. A test seeds the server, opens the picker in prepare, and checks the drawn items
// in inspect. The answer of the picker arrives in a Pending that the test owns outside both
// callbacks. The store lives as long as the fixture, so what one theme's pass leaves in it is
// still there for the next unless the test clears it.
class GifPickerRender : public ApiFixture {
protected:
    void SetUp() override
    {
        // A skip here leaves the test body out, but TearDown still runs, so the teardown must also
        // work when no previews were installed.
        if (openGl())
            GTEST_SKIP() << "drawn by the software run";
        // The engine is given a bare pointer to the fixture's downloader. TearDown takes it back
        // while the downloader still exists.
        installGifPreviews(harness.engine(), &downloader);
        // The expected Russian names, such as the one of the clear button, depend on this locale.
        store.useAppLocale(QStringLiteral("RU"));
    }
    void TearDown() override
    {
        // The store is stopped first, while the API client, the clock and the server it works with
        // are all still alive.
        store.dispose();
        // The harness is declared before the downloader and so is destroyed after it. Without this
        // reset the engine would keep a pointer to a destroyed downloader for that time.
        installGifPreviews(harness.engine(), nullptr);
    }

    // The GIF button's rectangle in the window.
    GifAnchorGetter anchorOf(QQuickItem &root)
    {
        // The getter can be called after the window's items are gone. QPointer turns null when the
        // button is destroyed, and the getter then returns nullopt. The rectangle is worked out
        // anew on each call, so it follows a button that has moved.
        QPointer<QQuickItem> button = findItem(root, "gif-button");
        return [button]() -> std::optional<QRectF> {
            if (!button)
                return std::nullopt;
            return sceneRect(button);
        };
    }

    // Opens the popover over the backdrop and lets its first page and previews arrive.
    void open(QQuickItem &root, std::optional<Pending<std::optional<GifItem>>> &picked,
              bool waitForPreviews = true)
    {
        // The overlays are stilled before the popover is shown, so that the picture does not catch
        // it part-way through a transition.
        stillOverlays(root);
        // The Pending can only be made here, once the scene exists, yet inspect must read it
        // later. The caller therefore holds an empty optional outside the render and this fills
        // it.
        picked.emplace(showGifPicker(installed.host, anchorOf(root), store));
        drain();
        polishAll(root);
        drain();
        // Scenes with no tiles must pass false: previewsReady() needs at least one visible
        // preview, so the wait would run to its limit for nothing.
        if (waitForPreviews)
            runUntil([&] { polishAll(root); return previewsReady(root); }, 5'000);
    }

    void seedCats()
    {
        // The titles are dealt out in turn over the 40 GIFs, which are numbered from gen-1. The
        // tests rely on gen-2 being "Рыжий кот" and gen-4 "Кот на клавиатуре": these are the first
        // two tiles of a search for "кот", with gen-1 and gen-3 left out.
        seedGeneratedGifs(server, gifs, 40, {QStringLiteral("Кот на клавиатуре"),
                                             QStringLiteral("Весёлый пёс"),
                                             QStringLiteral("Рыжий кот"),
                                             QStringLiteral("Танец")});
    }

    RenderHarness harness;
    InstalledOverlays installed{harness};
    // A reference to the state behind the fake routes: what a test seeds through it is what the
    // server answers with.
    FakeGifsState &gifs = installGifRoutes(server);
    HttpGifsApi api{server.baseUrl(), client, clock};
    AttachmentDownloader downloader{server.baseUrl(), client, clock};
    // Declared after the API it refers to, so it is built later and destroyed earlier. The token
    // is read from the fixture at each call and not copied once when the store is made.
    GifStore store{api, [this] { return std::optional<QString>(token); }, [] {}, clock};
};

} // namespace

TEST_F(GifPickerRender, SearchResultsAtTheAnchorWithTheCreditAndTheKeyboard)
{
    seedCats();
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        // The previous theme's pass ends with finished results for the same query. Clearing them
        // makes this pass search again from the start.
        store.clear();
        store.searchFor(QStringLiteral("кот"));
        // Typing does not search at once. Moving the test clock by 350 ms lets the search go out
        // with no real waiting.
        clock.advance(350ms);
        ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
        // The server keeps counting across both themes, so the check below compares with this
        // number and not with a fixed one.
        const int searches = server.requestCount(QStringLiteral("/v1/gifs/search"));
        std::optional<Pending<std::optional<GifItem>>> picked;
        // An ASSERT inside prepare or inspect leaves only that callback, not the test. The check
        // of the result after the render is what ends the test itself.
        const RenderResult result = harness.render(
            backdrop(),
            {.size = QSize(1280, 720),
             .screenshotName = shot("gif-picker-results", theme),
             .prepare = [&](QQuickItem &root) { open(root, picked); },
             .inspect = [&](QQuickItem &root) {
                 QQuickWindow &window = *root.window();
                 // Reopened over a finished search: the same query, no new request.
                 EXPECT_EQ(server.requestCount(QStringLiteral("/v1/gifs/search")), searches);
                 QQuickItem *panel = findItem(root, "gif-picker-panel");
                 ASSERT_NE(panel, nullptr);
                 // Right edges together (1268 − 460) and 12 px above the button (668 − 12 − 420).
                 EXPECT_EQ(sceneRect(panel), QRectF(808, 236, 460, 420));
                 QQuickItem *search = findItem(root, "gif-search");
                 ASSERT_NE(search, nullptr);
                 // The named search item wraps the real text field, which it hands out as its
                 // "input" property. The text, the accessible name and the focus all belong to
                 // that inner field.
                 EXPECT_EQ(search->property("input").value<QQuickItem *>()->property("text").toString(),
                           QStringLiteral("кот"));
                 // This name is expected in English although the locale is Russian and the clear
                 // button next to it has a Russian name.
                 EXPECT_EQ(accessibleName(search->property("input").value<QQuickItem *>()),
                           QStringLiteral("Search KLIPY"));
                 QQuickItem *clearButton = findItem(root, "gif-search-clear");
                 ASSERT_NE(clearButton, nullptr);
                 EXPECT_EQ(accessibleName(clearButton), QStringLiteral("Очистить поиск"));
                 QQuickItem *credit = findItem(root, "gif-panel-attribution");
                 ASSERT_NE(credit, nullptr);
                 EXPECT_TRUE(credit->isVisible());
                 EXPECT_EQ(accessibleRole(credit), QAccessible::Graphic);
                 EXPECT_EQ(accessibleName(credit), QStringLiteral("Powered by KLIPY"));
                 // gen-2 is the first match of the search, so its tile stands in the first column.
                 // That is why its left edge can be checked against the grid's free margin below.
                 QQuickItem *tile = findItem(root, "gif-tile-gen-2");
                 ASSERT_NE(tile, nullptr);
                 EXPECT_EQ(accessibleRole(tile), QAccessible::Button);
                 EXPECT_EQ(accessibleName(tile), QStringLiteral("Рыжий кот"));
                 // The grid keeps 2 px free at its left edge.
                 EXPECT_EQ(sceneRect(tile).left(), 810);

                 // Tab leaves the field for the grid; the arrows move; Enter picks.
                 search->property("input").value<QQuickItem *>()->forceActiveFocus();
                 sendKey(window, Qt::Key_Tab);
                 QQuickItem *grid = findItem(root, "gif-grid");
                 // The keys that follow go to whatever holds the focus, so the test stops here if
                 // Tab did not reach the grid.
                 ASSERT_TRUE(grid->hasActiveFocus());
                 // A screen reader hears the tile the arrows reach.
                 EXPECT_EQ(accessibleName(grid), QStringLiteral("GIF: Рыжий кот"));
                 sendKey(window, Qt::Key_Right);
                 // The grid starts on index 0, the tile it has just named, so one step to the
                 // right gives 1.
                 EXPECT_EQ(grid->property("focusIndex").toInt(), 1);
                 EXPECT_EQ(accessibleName(grid), QStringLiteral("GIF: Кот на клавиатуре"));
                 sendKey(window, Qt::Key_Return);
                 ASSERT_TRUE(picked->waitDone());
                 ASSERT_TRUE(picked->value()->has_value());
                 // Index 1 is the second match: gen-1 and gen-3 have no "кот" in their titles, so
                 // after gen-2 comes gen-4.
                 EXPECT_EQ(picked->value()->value().assetId, QStringLiteral("gen-4"));
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

// The grid keeps rows ready beyond its frame, clipped from view: a screen reader hears only the
// tiles one can see, before and after a scroll.
TEST_F(GifPickerRender, OnlyTheTilesInTheGridsFrameReachScreenReaders)
{
    seedCats();
    store.clear();
    store.searchFor(QStringLiteral("кот"));
    clock.advance(350ms);
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
    std::optional<Pending<std::optional<GifItem>>> picked;
    // The rule under test is about layout and not colour, so one pass is enough: no loop over the
    // themes and no picture to keep.
    const RenderResult result = harness.render(
        backdrop(),
        {.size = QSize(1280, 720),
         .prepare = [&](QQuickItem &root) { open(root, picked); },
         .inspect = [&](QQuickItem &root) {
             QQuickItem *grid = findItem(root, "gif-grid");
             ASSERT_NE(grid, nullptr);
             // Every made tile, with whether it lies in the grid's frame (an edge row counts).
             auto check = [&](const char *when) {
                 SCOPED_TRACE(when);
                 // Tiles follow a change of the scroll position only after the scene has been
                 // polished and its events handled. Reading them earlier would compare the new
                 // frame with the old visibility.
                 polishAll(root);
                 drain();
                 const QRectF frame = sceneRect(grid);
                 int inFrame = 0;
                 int beyond = 0;
                 std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                     // The tile's parent stands for its row. A row that is itself hidden is left
                     // out of both counts, as its tiles could not be visible whatever the rule
                     // says.
                     if (item->objectName().startsWith(QStringLiteral("gif-tile-"))
                         && item->parentItem() && item->parentItem()->isVisible()) {
                         const QRectF row = sceneRect(item->parentItem());
                         // Both comparisons are strict. With a frame from 300 to 600, a row ending
                         // at 300 is not seen, while one ending at 301 is.
                         const bool seen = row.bottom() > frame.top() && row.top() < frame.bottom();
                         (seen ? inFrame : beyond) += 1;
                         EXPECT_EQ(item->isVisible(), seen) << item->objectName().toStdString();
                         QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
                         ASSERT_NE(node, nullptr);
                         // The visible flag of the item and the state a screen reader is told are
                         // checked apart, so that one cannot change without the other.
                         EXPECT_EQ(node->state().invisible, !seen) << item->objectName().toStdString();
                     }
                     for (QQuickItem *child : item->childItems())
                         walk(child);
                 };
                 walk(grid);
                 // These two counts keep the check from passing on nothing: there must be tiles on
                 // both sides of the rule, both before and after the scroll.
                 EXPECT_GT(inFrame, 0);
                 EXPECT_GT(beyond, 0); // rows are kept ready below (or above) the frame
             };
             check("at the top");
             // The distance the grid can scroll. With content 2000 high in a frame of 400 it would
             // be 1600, and halfway is 800.
             const qreal bottom = grid->property("contentHeight").toReal() - grid->height();
             // The content of a Qt item view need not begin at zero, so the offset is counted from
             // originY.
             grid->setProperty("contentY", grid->property("originY").toReal() + bottom / 2);
             check("scrolled halfway");
             sendKey(*root.window(), Qt::Key_Escape);
             ASSERT_TRUE(picked->waitDone());
         }});
    ASSERT_TRUE(result.ok()) << result.report().toStdString();
}

TEST_F(GifPickerRender, RecentsFirstAndTheBackdropClosesWithNone)
{
    seedGeneratedGifs(server, gifs, 30);
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        store.clear();
        // Remembered one after another, so the last one, gen-20, is the newest and is listed
        // first. The GIFs are numbered from 1 and the list from 0, hence i - 1: gen-12 is
        // items[11].
        for (int i : {12, 7, 20})
            test::waitFor(store.remember(*GifItem::fromJson(gifs.items[i - 1])));
        std::optional<Pending<std::optional<GifItem>>> picked;
        const RenderResult result = harness.render(
            backdrop(),
            {.size = QSize(1280, 720),
             .screenshotName = shot("gif-picker-recents", theme),
             .prepare = [&](QQuickItem &root) {
                 stillOverlays(root);
                 picked.emplace(showGifPicker(installed.host, anchorOf(root), store));
                 // The store is waited for explicitly here, because inspect reads its items
                 // directly and not only what is drawn.
                 ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
                 polishAll(root);
                 runUntil([&] { polishAll(root); return previewsReady(root); }, 5'000);
             },
             .inspect = [&](QQuickItem &root) {
                 QQuickWindow &window = *root.window();
                 EXPECT_EQ(store.items().at(0).assetId, QStringLiteral("gen-20"));
                 // A page holds 24 GIFs. The three recents are put in front and dropped from their
                 // places in the page, as 7, 12 and 20 all lie within the first 24, so the total
                 // stays 24.
                 EXPECT_EQ(store.items().size(), 24 + 3 - 3); // the recents listed once
                 QQuickItem *backdropArea = findItem(root, "gif-picker-backdrop");
                 ASSERT_NE(backdropArea, nullptr);
                 EXPECT_EQ(accessibleName(backdropArea), QStringLiteral("Закрыть"));
                 // The point is well to the left of the panel, which begins at x = 808 in a window
                 // of this size, so the press lands on the backdrop.
                 mouse(window, QEvent::MouseButtonPress, QPointF(200, 300), Qt::LeftButton);
                 mouse(window, QEvent::MouseButtonRelease, QPointF(200, 300), Qt::NoButton);
                 ASSERT_TRUE(picked->waitDone());
                 // The picker did finish, but with an empty optional: that is how closing is told
                 // apart from a pick.
                 EXPECT_FALSE(picked->value()->has_value());
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

// The three scenes of a pass share one store and one server, so their order matters: each must
// leave no request open and no state that the next would mistake for its own.
TEST_F(GifPickerRender, LoadingEmptyAndFailedStates)
{
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);

        // Loading: the first page is held.
        store.clear();
        // The hold is set before the picker opens, since opening is what asks for the first page.
        server.hold(QStringLiteral("/v1/gifs/trending"));
        {
            std::optional<Pending<std::optional<GifItem>>> picked;
            const RenderResult result = harness.render(
                backdrop(),
                {.size = QSize(1280, 720),
                 .screenshotName = shot("gif-picker-loading", theme),
                 .prepare = [&](QQuickItem &root) {
                     open(root, picked, false);
                     // Makes sure the request has reached the server and is waiting there, so the
                     // spinner stands for a real load and not for the moment before it.
                     ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/gifs/trending")));
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *spinner = findItem(root, "gif-loading");
                     ASSERT_NE(spinner, nullptr);
                     EXPECT_TRUE(spinner->isVisible());
                     // Escape closes with none.
                     sendKey(*root.window(), Qt::Key_Escape);
                     ASSERT_TRUE(picked->waitDone());
                     EXPECT_FALSE(picked->value()->has_value());
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
        // The held answer is let go and waited for after the picker has closed. Otherwise it could
        // arrive in the middle of the next scene.
        server.release();
        ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));

        // Nothing found.
        store.searchFor(QStringLiteral("жираф"));
        clock.advance(350ms);
        // A search without results also ends in ready, not in failed. The empty notice comes from
        // the list having no items.
        ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
        {
            std::optional<Pending<std::optional<GifItem>>> picked;
            const RenderResult result = harness.render(
                backdrop(),
                {.size = QSize(1280, 720),
                 .screenshotName = shot("gif-picker-empty", theme),
                 .prepare = [&](QQuickItem &root) { open(root, picked, false); },
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *empty = findItem(root, "gif-empty");
                     ASSERT_NE(empty, nullptr);
                     EXPECT_TRUE(empty->isVisible());
                     EXPECT_EQ(empty->property("text").toString(), QStringLiteral("Ничего не нашлось"));
                     sendKey(*root.window(), Qt::Key_Escape);
                     ASSERT_TRUE(picked->waitDone());
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }

        // A failure, then the retry loads the first page again.
        store.clear();
        // Set before the picker opens, as the very first request is the one that has to fail.
        server.failNext(QStringLiteral("/v1/gifs/trending"), 503);
        {
            std::optional<Pending<std::optional<GifItem>>> picked;
            const RenderResult result = harness.render(
                backdrop(),
                {.size = QSize(1280, 720),
                 .screenshotName = shot("gif-picker-failed", theme),
                 .prepare = [&](QQuickItem &root) {
                     open(root, picked, false);
                     ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::failed; }));
                 },
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *failure = findItem(root, "gif-failure");
                     QQuickItem *retry = findItem(root, "gif-retry");
                     ASSERT_TRUE(failure && retry);
                     EXPECT_EQ(failure->property("text").toString(), QStringLiteral("KLIPY сейчас не отвечает"));
                     EXPECT_TRUE(retry->isVisible());
                     EXPECT_EQ(accessibleName(retry), QStringLiteral("Попробовать снова"));
                     // Earlier scenes and the other theme have already raised this counter, so the
                     // retry is recognised as one request more than now.
                     const int before = server.requestCount(QStringLiteral("/v1/gifs/trending"));
                     QQuickWindow &window = *root.window();
                     mouse(window, QEvent::MouseButtonPress, centreOf(retry), Qt::LeftButton);
                     mouse(window, QEvent::MouseButtonRelease, centreOf(retry), Qt::NoButton);
                     ASSERT_TRUE(runUntil([&] {
                         return server.requestCount(QStringLiteral("/v1/gifs/trending")) == before + 1;
                     }));
                     sendKey(window, Qt::Key_Escape);
                     ASSERT_TRUE(picked->waitDone());
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
}

TEST_F(GifPickerRender, TheTouchSheetTakesTheKeyboardsPlace)
{
    seedGeneratedGifs(server, gifs, 30);
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        store.clear();
        std::optional<Pending<std::optional<GifItem>>> picked;
        const RenderResult result = harness.render(
            backdrop(),
            {.size = QSize(480, 800),
             .screenshotName = shot("gif-sheet-results", theme),
             .prepare = [&](QQuickItem &root) {
                 stillOverlays(root);
                 // The second option is given the window's own height, 800.
                 picked.emplace(showGifPicker(installed.host, anchorOf(root), store,
                                              GifPickerOptions{true, 800, 0, 0}));
                 ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
                 polishAll(root);
                 runUntil([&] { polishAll(root); return previewsReady(root); }, 5'000);
             },
             .inspect = [&](QQuickItem &root) {
                 QQuickItem *content = findItem(root, "gif-picker-height");
                 ASSERT_NE(content, nullptr);
                 // The sheet is 336 high and ends at the window's bottom edge, 800, so its top
                 // lies at 464. It spans the full width of 480.
                 EXPECT_EQ(sceneRect(content).height(), 336);
                 EXPECT_EQ(sceneRect(content).width(), 480);
                 EXPECT_EQ(sceneRect(content).bottom(), 800);
                 QQuickItem *tile = findItem(root, "gif-tile-gen-2");
                 ASSERT_NE(tile, nullptr);
                 QQuickWindow &window = *root.window();
                 // A double tap picks once.
                 for (int i = 0; i < 2; ++i) {
                     // The second tap follows the first with no wait between them. The Pending
                     // must still end with one value, that of the tapped tile.
                     mouse(window, QEvent::MouseButtonPress, centreOf(tile), Qt::LeftButton);
                     mouse(window, QEvent::MouseButtonRelease, centreOf(tile), Qt::NoButton);
                 }
                 ASSERT_TRUE(picked->waitDone());
                 ASSERT_TRUE(picked->value()->has_value());
                 EXPECT_EQ(picked->value()->value().assetId, QStringLiteral("gen-2"));
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}
