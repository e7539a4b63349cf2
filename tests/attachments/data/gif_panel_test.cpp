/*
 * Drives the GIF panel's view model, its rows, its source of locales and the picker against fakes.
 * In the fixture the panel reads a GifStore, which asks the fake server through the HTTP API. A
 * test therefore seeds the server, opens or searches, and waits for the store's phase before it
 * looks at the panel. A search is sent after a pause of 350 ms, which passes when the test moves
 * the fake clock. The rows, the scope and the anchor are tested without a server.
 */
#include "api_fixture.h"
#include "fake_overlays.h"
#include "fake_server_gifs.h"
#include "features/attachments/data/gif_store.h"
#include "features/attachments/data/http_gifs_api.h"
#include "features/attachments/presentation/gif_panel_view_model.h"
#include "features/attachments/presentation/gif_rows_model.h"
#include "features/attachments/presentation/gif_scope.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class GifPanelTest : public ApiFixture {
protected:
    void SetUp() override { panel.setStore(&store); }
    // TearDown runs before the members are destroyed, so the store is disposed while the panel,
    // the API and the clock still exist.
    void TearDown() override { store.dispose(); }

    void seed(int count, int width = 200, int height = 200)
    {
        for (int i = 1; i <= count; ++i)
            gifs.items.append(fakeGif(QStringLiteral("t%1").arg(i), {}, width, height));
    }
    void openAndWait()
    {
        panel.start();
        // A failed phase ends the wait too, so tests of refusals can use this helper. A failing
        // ASSERT leaves the helper but not the test that called it.
        ASSERT_TRUE(runUntil([&] { return store.phase() != GifPhase::loading && store.phase() != GifPhase::idle; }));
    }
    int trendings() const { return server.requestCount(QStringLiteral("/v1/gifs/trending")); }

    FakeGifsState &gifs = installGifRoutes(server);
    HttpGifsApi api{server.baseUrl(), client, clock};
    std::optional<QString> sessionToken = token;
    GifStore store{api, [this] { return sessionToken; }, [] {}, clock};
    // Declared after the store, so it is destroyed first and its pointer to the store does not
    // outlive the store.
    GifPanelViewModel panel;
};

} // namespace

TEST_F(GifPanelTest, FailuresAreWordedAndOfferARetryUnlessTheQueryIsAtFault)
{
    struct Case {
        GifFailure failure;
        const char *text;
        bool retry;
    };
    // The refused query is the one case without a retry, as sending the same text again would not
    // help. A stale cursor shares its text with the general provider failure.
    const Case cases[] = {
        {GifFailure::query, "Такой запрос не подходит", false},
        {GifFailure::rateLimited, "Слишком часто. Подождите немного", true},
        {GifFailure::offline, "Нет соединения", true},
        {GifFailure::session, "Сессия устарела. Обновляем", true},
        {GifFailure::providerSlow, "KLIPY отвечает слишком долго", true},
        {GifFailure::providerConfused, "KLIPY ответил непонятным", true},
        {GifFailure::provider, "KLIPY сейчас не отвечает", true},
        {GifFailure::staleCursor, "KLIPY сейчас не отвечает", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GifPanelViewModel::failureText(c.failure), QString::fromUtf8(c.text));
        EXPECT_EQ(GifPanelViewModel::isRetryable(c.failure), c.retry);
    }
}

TEST_F(GifPanelTest, TheBodyFollowsTheStore)
{
    EXPECT_EQ(panel.body(), QStringLiteral("loading")); // idle: nothing ready yet

    // Trending with nothing in it: the empty text of trending.
    openAndWait();
    EXPECT_EQ(panel.body(), QStringLiteral("empty"));
    EXPECT_EQ(panel.emptyText(), QStringLiteral("Пока пусто"));

    panel.search(QStringLiteral("кот"));
    // Loading shows at once, before the pause has passed, so the wait for ready below cannot be
    // met by the phase trending left behind.
    EXPECT_EQ(panel.body(), QStringLiteral("loading"));
    clock.advance(350ms);
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
    EXPECT_EQ(panel.body(), QStringLiteral("empty"));
    EXPECT_EQ(panel.emptyText(), QStringLiteral("Ничего не нашлось"));

    // A refused first page with nothing shown: the notice, with its retry.
    server.failNext(QStringLiteral("/v1/gifs/search"), 502, QStringLiteral("gif_provider_timeout"));
    panel.search(QStringLiteral("пёс"));
    clock.advance(350ms);
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::failed; }));
    EXPECT_EQ(panel.body(), QStringLiteral("failure"));
    EXPECT_EQ(panel.failureText(), QStringLiteral("KLIPY отвечает слишком долго"));
    EXPECT_TRUE(panel.canRetry());

    server.failNext(QStringLiteral("/v1/gifs/search"), 400, QStringLiteral("gif_query_invalid"));
    panel.search(QStringLiteral("???"));
    clock.advance(350ms);
    // The phase was failed before this search as well. The wait means something because a new
    // search puts the store into loading first; otherwise the checks below would read the previous
    // failure.
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::failed; }));
    EXPECT_EQ(panel.failureText(), QStringLiteral("Такой запрос не подходит"));
    EXPECT_FALSE(panel.canRetry());
}

TEST_F(GifPanelTest, AFailedNextPageKeepsTheGridWithoutANotice)
{
    // More than one page of 24, so the first answer leaves a cursor and a second page can be asked
    // for.
    seed(30);
    openAndWait();
    ASSERT_EQ(panel.body(), QStringLiteral("grid"));
    server.failNext(QStringLiteral("/v1/gifs/trending"), 503, std::nullopt);
    panel.setGridWidth(460);
    // 24 squares at 460 px are 8 rows of about 150 px: the view ends within 320 px.
    panel.scrolled(1000, 1300, 400);
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::failed; }));
    // One request for the first page and one for the refused page. The 24 tiles already loaded
    // stay, and the failed phase alone does not switch the body to the failure notice.
    EXPECT_EQ(trendings(), 2);
    EXPECT_EQ(panel.body(), QStringLiteral("grid"));
    EXPECT_EQ(panel.rows()->gifCount(), 24);
}

TEST_F(GifPanelTest, TheNextPageIsAskedForOnlyNearTheEndOfAGridThatScrolls)
{
    seed(60);
    openAndWait();
    ASSERT_EQ(trendings(), 1);

    // By distance alone this would ask for a page, as 380 - 0 - 400 = -20 px are left. Content
    // shorter than the view must be ruled out separately, or an unfinished layout could trigger
    // loading.
    panel.scrolled(0, 380, 400); // the rows do not fill the panel: nothing to scroll
    panel.scrolled(0, 1200, 400); // 800 px left below
    // Gives a request sent by mistake the chance to reach the server before the count is checked.
    drain();
    EXPECT_EQ(trendings(), 1);

    panel.scrolled(480, 1200, 400); // 320 px left
    ASSERT_TRUE(runUntil([&] { return panel.rows()->gifCount() == 48; }));
    // The distance of exactly 320 px is enough. The cursor 24 continues after the 24 GIFs of the
    // first page, which makes 48 in all.
    EXPECT_EQ(trendings(), 2);
    EXPECT_EQ(server.lastRequest(QStringLiteral("/v1/gifs/trending"))->queryValue(QStringLiteral("cursor")),
              QStringLiteral("24"));
}

TEST_F(GifPanelTest, ADoubleTapPicksOnce)
{
    seed(3);
    openAndWait();
    QSignalSpy picks(&panel, &GifPanelViewModel::pickedGif);
    EXPECT_TRUE(panel.pick(1));
    EXPECT_FALSE(panel.pick(1));
    // The first pick closes the panel for every tile, not just for the one that was tapped, so one
    // opening cannot yield two GIFs.
    EXPECT_FALSE(panel.pick(0));
    ASSERT_EQ(picks.size(), 1);
    // The signal carries the GIF encoded in its first argument. Index 1 is the second seeded item,
    // t2, as no recents are bound to shift the positions.
    const auto gif = GifPanelViewModel::decodePick(picks[0][0]);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->assetId, QStringLiteral("t2"));
    EXPECT_EQ(gif->label, QStringLiteral("Powered by KLIPY"));
    EXPECT_TRUE(panel.picked());
}

TEST_F(GifPanelTest, TheCreditFollowsOnlyTheFirstGifsLabel)
{
    Json unlabeled = fakeGif(QStringLiteral("u1"));
    // A null label on the first GIF must give an empty credit, even though the second GIF has a
    // label that could be shown.
    unlabeled["attribution"] = Json{{"provider", "klipy"}, {"label", nullptr}};
    gifs.items = {unlabeled, fakeGif(QStringLiteral("t2"))};
    openAndWait();
    EXPECT_EQ(panel.body(), QStringLiteral("grid"));
    EXPECT_EQ(panel.creditLabel(), QString());

    gifs.items = {fakeGif(QStringLiteral("t2")), unlabeled};
    // Opening a store that is already ready sends nothing, so without clear the panel would go on
    // showing the old order.
    store.clear();
    openAndWait();
    EXPECT_EQ(panel.creditLabel(), QStringLiteral("Powered by KLIPY"));
}

TEST_F(GifPanelTest, ReopeningShowsTheSameQueryAndResultsWithoutANewRequest)
{
    seed(5);
    // The query matches these two titles and none of the other three, hence the two tiles expected
    // at the end.
    for (int i = 0; i < 2; ++i)
        gifs.items[i]["title"] = "кот";
    panel.search(QStringLiteral("кот"));
    clock.advance(350ms);
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
    const int requests = static_cast<int>(server.requests().size());

    // A second view model on the same store stands for the reopened panel: the query and the
    // results live in the store and outlast a single panel.
    GifPanelViewModel again;
    again.setStore(&store);
    again.setGridWidth(460);
    again.start();
    drain();
    EXPECT_EQ(again.query(), QStringLiteral("кот"));
    EXPECT_EQ(again.rows()->gifCount(), 2);
    EXPECT_EQ(static_cast<int>(server.requests().size()), requests);
}

TEST_F(GifPanelTest, ReopeningAfterAFailureLoadsTheFirstPageAgain)
{
    seed(5);
    // Fails one request only. The first opening uses it up, so the load started by the second
    // panel succeeds.
    server.failNext(QStringLiteral("/v1/gifs/trending"), 503, std::nullopt);
    openAndWait();
    ASSERT_EQ(store.phase(), GifPhase::failed);
    ASSERT_EQ(panel.body(), QStringLiteral("failure"));

    GifPanelViewModel again;
    again.setStore(&store);
    again.setGridWidth(460);
    // Starting on a failed store loads again, whereas starting on a ready one does not. Both
    // requests go to trending, which gives the count of 2.
    again.start();
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
    EXPECT_EQ(trendings(), 2);
    EXPECT_EQ(again.body(), QStringLiteral("grid"));
    EXPECT_EQ(again.rows()->gifCount(), 5);
}

TEST(GifRowsModelTest, RowsFollowTheGifsAndTheArrowKeysMoveBetweenTiles)
{
    GifRowsModel rows;
    // Checks the model's signals and indexes at every change and aborts on the first breach of
    // Qt's model rules.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QList<GifItem> items;
    for (int i = 0; i < 8; ++i)
        items.append(GifItem{QStringLiteral("klipy"), QStringLiteral("g%1").arg(i), {}, {}, 100, 100});
    rows.setItems(items);
    EXPECT_EQ(rows.rowCount(), 0); // no width yet
    rows.setWidth(400);
    ASSERT_EQ(rows.rowCount(), 3);
    const auto *first = rows.rowAt(0);
    ASSERT_EQ(first->tiles.size(), 3);
    // Of 400 px, 4 go to the edges and 2 to each of the two gaps, which leaves 392 for three
    // squares. The x of a tile counts from the start of the row, without the edge.
    EXPECT_NEAR(first->height, 392.0 / 3, 1e-9);
    EXPECT_NEAR(first->tiles[1].x, 392.0 / 3 + 2, 1e-9);
    EXPECT_NEAR(first->tiles[2].width, 392.0 / 3, 1e-9);

    struct Move {
        int from;
        int key;
        int to;
    };
    // Left and right run on across row ends, and a move with no target stays put. Down from tile
    // 5, the middle is at 2 * (130.67 + 2) + 65.33 = 330.67 px; the last row's middles are at 56
    // and 170 px, so tile 7 wins.
    const Move moves[] = {
        {0, Qt::Key_Left, 0}, {0, Qt::Key_Right, 1}, {2, Qt::Key_Right, 3}, {7, Qt::Key_Right, 7},
        {1, Qt::Key_Down, 4}, {4, Qt::Key_Up, 1}, {0, Qt::Key_Up, 0}, {7, Qt::Key_Down, 7},
        // The last row keeps 112 px tiles: the nearest middle below the third tile is the second.
        {5, Qt::Key_Down, 7},
    };
    for (const Move &move : moves) {
        SCOPED_TRACE(move.from);
        EXPECT_EQ(rows.neighbour(move.from, move.key), move.to);
    }

    // A next page: the full rows above stay as they were, the last row grows and rows follow.
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    for (int i = 8; i < 16; ++i)
        items.append(GifItem{QStringLiteral("klipy"), QStringLiteral("g%1").arg(i), {}, {}, 100, 100});
    rows.setItems(items);
    // Sixteen squares make five rows of three and one row with the last tile. No row may be
    // removed on the way, as a view would destroy the delegates of removed rows.
    EXPECT_EQ(rows.rowCount(), 6);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(rows.rowOf(15), 5);
}

TEST(GifScopeTest, TellsTheStoreTheCountryOfTheFirstPreferredLocale)
{
    // Satisfies the store's constructor with empty pages; this test looks at the locale and the
    // country and loads nothing.
    class NoApi final : public GifsApi {
        QCoro::Task<GifPage> trending(GifRequest) override { co_return GifPage{}; }
        QCoro::Task<GifPage> search(GifRequest, std::optional<QString>) override { co_return GifPage{}; }
    } api;
    FakeClock clock;
    GifStore store(api, [] { return std::nullopt; }, [] {}, clock);
    GifStore other(api, [] { return std::nullopt; }, [] {}, clock);
    QStringList locales{QStringLiteral("ru-RU"), QStringLiteral("en-US")};
    // The scope gets a function and not a list, so it can read the current locales again after a
    // change. It tells the store already on construction.
    GifScope scope(&store, [&] { return locales; });
    EXPECT_EQ(store.locale(), QStringLiteral("ru-RU"));
    EXPECT_EQ(store.country(), QStringLiteral("RU"));

    // The platform's locales change: told again.
    locales = {QStringLiteral("de-DD")};
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers before it returns, so the store can be checked without running the event
    // loop.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(store.country(), QStringLiteral("DE"));
    // The country follows the system, with the retired DD turned into DE, but the language stays
    // ru whatever language the system prefers.
    EXPECT_EQ(store.locale(), QStringLiteral("ru-DE"));

    // Another store is told at once.
    locales = {QStringLiteral("ru")};
    scope.setStore(&other);
    // A locale without a region leaves the country unset, and the store's locale is then the bare
    // language.
    EXPECT_EQ(other.country(), std::nullopt);
    EXPECT_EQ(other.locale(), QStringLiteral("ru"));
}

TEST_F(GifPanelTest, ThePickerOpensAsAPopoverOrASheetAndGivesThePick)
{
    FakeOverlays overlays;
    const GifItem chosen = *GifItem::fromJson(fakeGif(QStringLiteral("t7")));
    // Scripts the answer of the first modal only. The two later pickers find no answer and end
    // without a GIF, as if dismissed.
    overlays.scriptModal(QVariant(GifPanelViewModel::encodePick(chosen)));
    const auto anchor = [] { return std::optional<QRectF>(QRectF(200, 700, 100, 40)); };
    const auto gif = test::waitFor(showGifPicker(overlays, anchor, store));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->assetId, QStringLiteral("t7"));
    ASSERT_EQ(overlays.modals().size(), 1);
    const ModalRequest &popover = overlays.modals()[0];
    EXPECT_EQ(popover.source, QUrl(gifPickerSource()));
    EXPECT_EQ(popover.placement, PaneModalPlacement::FullWindow);
    EXPECT_EQ(popover.properties.value(QStringLiteral("_fadeMs")).toInt(), 120);

    // Dismissed: none. The touch form takes the keyboard's place.
    GifPickerOptions touch{true, 800, 300, 24};
    EXPECT_FALSE(test::waitFor(showGifPicker(overlays, anchor, store, touch)));
    const ModalRequest &sheet = overlays.modals()[1];
    EXPECT_EQ(sheet.source, QUrl(gifSheetSource()));
    EXPECT_EQ(sheet.placement, PaneModalPlacement::Bottom);
    EXPECT_DOUBLE_EQ(sheet.properties.value(QStringLiteral("contentHeight")).toDouble(), 300);

    // A window too short for the keyboard and the sheet: the content keeps at least 180 px.
    GifPickerOptions cramped{true, 400, 300, 24};
    // Same options as before except 400 in place of 800: the content can no longer have the full
    // 300 and stops at the lower limit.
    test::waitFor(showGifPicker(overlays, anchor, store, cramped));
    EXPECT_DOUBLE_EQ(overlays.modals()[2].properties.value(QStringLiteral("contentHeight")).toDouble(), 180);
}

TEST(GifPickerAnchorTest, FollowsTheAnchorAndFallsBackToWhereItWasAtOpening)
{
    std::optional<QRectF> button = QRectF(200, 700, 100, 40);
    GifPickerAnchor anchor([&] { return button; });
    // The panel's right edge lines up with the button's: 300 - 460 = -160, raised to the margin of
    // 12. The top is 700 - 432 = 268.
    EXPECT_EQ(anchor.place(1280, 720), QPointF(12, 268));
    button = QRectF(900, 500, 100, 40);
    EXPECT_EQ(anchor.place(1280, 720), QPointF(540, 68));
    button.reset(); // no longer laid out: where it was at opening
    // The result matches the first rectangle and not the one seen last, which would give (540,
    // 68).
    EXPECT_EQ(anchor.place(1280, 720), QPointF(12, 268));
}
