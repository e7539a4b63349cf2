/*
 * Checks the store behind the GIF panel: its phases, paging, delayed search, refusals and recent
 * GIFs. Requests go through the real HTTP API to a fake server that can hold, fail or answer them,
 * while a fake clock decides when a search is sent. Recents are kept per account in a cache
 * database in a temporary folder. Tests start a coroutine of the store and either wait for its end
 * or keep it running to look at the state in between.
 */
#include "../../cache/cache_test_support.h"
#include "api_fixture.h"
#include "core/json/json.h"
#include "fake_server_gifs.h"
#include "features/attachments/data/gif_store.h"
#include "features/attachments/data/http_gifs_api.h"
#include "features/cache/data/recent_gifs_cache.h"
#include "log_capture.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class GifStoreTest : public ApiFixture {
protected:
    void SetUp() override
    {
        // Thirty items are more than one page of 24, so trending has a second page. The titles
        // give each of the searches for cat and dog exactly one hit, t3 and t5.
        for (int i = 1; i <= 30; ++i)
            gifs.items.append(fakeGif(QStringLiteral("t%1").arg(i), i == 3 ? QStringLiteral("cat") : i == 5 ? QStringLiteral("dog") : QString()));
        cache = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        ASSERT_TRUE(cache);
        test::waitFor(cache->registerAccount("w1", "u1"));
        test::waitFor(cache->registerAccount("w1", "u2"));
    }
    void TearDown() override
    {
        // The store goes first, so that it no longer works with the database when that is closed.
        store.dispose();
        test::waitFor(cache->close());
    }

    std::shared_ptr<RecentGifsCache> recentsOf(const QString &accountKey)
    {
        // Each call makes a new object over the same database, so what one of them wrote can be
        // read through another.
        return std::make_shared<RecentGifsCache>(cache->database(), accountKey, clock);
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (const GifItem &item : store.items())
            ids << item.assetId;
        return ids;
    }

    static GifItem gif(const QString &assetId)
    {
        return *GifItem::fromJson(fakeGif(assetId));
    }

    int searches() const { return server.requestCount(QStringLiteral("/v1/gifs/search")); }
    int trendings() const { return server.requestCount(QStringLiteral("/v1/gifs/trending")); }

    FakeGifsState &gifs = installGifRoutes(server);
    HttpGifsApi api{server.baseUrl(), client, clock};
    std::optional<QString> sessionToken = token;
    int revalidations = 0;
    // The token is read through the fixture at each call, so a test can take it away after the
    // store was built.
    GifStore store{api, [this] { return sessionToken; }, [this] { ++revalidations; }, clock};
    CacheFolder folder;
    std::shared_ptr<CacheDatabase> cache;
};

} // namespace

TEST_F(GifStoreTest, OpensTrendingOnceAndAgainAfterClear)
{
    store.useAppLocale(QStringLiteral("RU"));
    test::waitFor(store.open());
    EXPECT_EQ(store.phase(), GifPhase::ready);
    EXPECT_EQ(store.items().size(), 24);
    EXPECT_TRUE(store.hasMore());
    const auto sent = server.lastRequest(QStringLiteral("/v1/gifs/trending"));
    ASSERT_TRUE(sent);
    // The first page carries no cursor. The app's language and the given country together make the
    // locale.
    EXPECT_EQ(sent->rawQuery, "limit=24&locale=ru-RU&country=RU");

    test::waitFor(store.open());
    // Opening a store that is ready is a no-op; only after clear does the same call load again.
    EXPECT_EQ(trendings(), 1);

    store.clear();
    EXPECT_EQ(store.phase(), GifPhase::idle);
    EXPECT_TRUE(store.items().isEmpty());
    test::waitFor(store.open());
    EXPECT_EQ(trendings(), 2);
    EXPECT_EQ(store.itemsModel()->rowCount(), 24);
}

TEST_F(GifStoreTest, WithoutATokenOpenAndRetryChangeNothingAndASearchEndsInSession)
{
    sessionToken.reset();
    test::waitFor(store.open());
    test::waitFor(store.retry());
    EXPECT_EQ(store.phase(), GifPhase::idle);
    EXPECT_FALSE(store.failure());

    // The debounced search cannot load: it must not leave the spinner turning.
    store.searchFor(QStringLiteral("cat"));
    EXPECT_EQ(store.phase(), GifPhase::loading);
    clock.advance(350ms);
    // No event loop has to run: the missing token is noticed when the pause ends, before anything
    // is sent.
    EXPECT_EQ(store.phase(), GifPhase::failed);
    EXPECT_EQ(store.failure(), GifFailure::session);
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(GifStoreTest, TypingWithinThePauseSendsOneSearchForTheLastText)
{
    store.searchFor(QStringLiteral("c"));
    clock.advance(100ms);
    store.searchFor(QStringLiteral("ca"));
    clock.advance(100ms);
    store.searchFor(QStringLiteral("cat"));
    // 549 ms after the first text and 349 after the last. Had the earlier texts kept their timers,
    // they would have fired at 350 and 450 ms.
    clock.advance(349ms);
    drain();
    EXPECT_EQ(searches(), 0);
    clock.advance(1ms);
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
    EXPECT_EQ(searches(), 1);
    EXPECT_EQ(server.lastRequest(QStringLiteral("/v1/gifs/search"))->queryValue(QStringLiteral("q")),
              QStringLiteral("cat"));
    EXPECT_EQ(shownIds(), QStringList{QStringLiteral("t3")});
    EXPECT_TRUE(store.isSearching());

    // The trailing space does not change the query, so there is no new search and the phase does
    // not even turn to loading.
    store.searchFor(QStringLiteral("cat "));
    clock.advance(1s);
    drain();
    EXPECT_EQ(searches(), 1);
    EXPECT_EQ(store.phase(), GifPhase::ready);
}

TEST_F(GifStoreTest, ClearingTheTextShowsTrendingWithTheRecentsFirstAndOnce)
{
    test::waitFor(store.useCache(recentsOf(QStringLiteral("w1:u1"))));
    // The latest comes first, so the recents are r1, t2. The id t2 is also in trending, which is
    // what tests the removal of duplicates.
    test::waitFor(store.remember(gif(QStringLiteral("t2"))));
    test::waitFor(store.remember(gif(QStringLiteral("r1"))));
    store.searchFor(QStringLiteral("cat"));
    clock.advance(350ms);
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
    EXPECT_EQ(shownIds(), QStringList{QStringLiteral("t3")}); // recents stay out of a search

    store.searchFor(QString());
    EXPECT_EQ(store.phase(), GifPhase::loading);
    clock.advance(350ms);
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
    EXPECT_EQ(trendings(), 1);
    const QStringList ids = shownIds();
    // Two recents and the page of 24 without t2, which is already shown among them.
    ASSERT_EQ(ids.size(), 2 + 23);
    EXPECT_EQ(ids.mid(0, 4), (QStringList{"r1", "t2", "t1", "t3"}));
    EXPECT_EQ(ids.count(QStringLiteral("t2")), 1);
    EXPECT_EQ(store.itemsModel()->rowCount(), 25);
}

TEST_F(GifStoreTest, DropsTheAnswerOfAnOlderQuery)
{
    server.hold(QStringLiteral("/v1/gifs/search"));
    store.searchFor(QStringLiteral("cat"));
    clock.advance(350ms);
    ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/gifs/search")));
    store.searchFor(QStringLiteral("dog"));
    clock.advance(350ms);
    ASSERT_TRUE(server.waitForHeld(2, QStringLiteral("/v1/gifs/search")));
    // Lets the older request for cat be answered while the one for dog is still held, so the
    // outdated answer arrives first.
    ASSERT_TRUE(server.releaseNext(QStringLiteral("/v1/gifs/search")));
    drain();
    ASSERT_TRUE(runUntil([&] { return server.heldCount(QStringLiteral("/v1/gifs/search")) == 1; }));
    EXPECT_EQ(store.phase(), GifPhase::loading);
    // The answer for cat has no effect on the items or the phase; the store goes on waiting for
    // dog.
    EXPECT_TRUE(store.items().isEmpty());
    server.release(QStringLiteral("/v1/gifs/search"));
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
    EXPECT_EQ(shownIds(), QStringList{QStringLiteral("t5")});
    EXPECT_EQ(store.query(), QStringLiteral("dog"));
}

TEST_F(GifStoreTest, LoadMoreRunsOnlyWhenReadyWithACursorAndNotAlreadyLoading)
{
    test::waitFor(store.loadMore()); // idle, no cursor
    EXPECT_EQ(trendings(), 0);

    gifs.items = gifs.items.mid(0, 5);
    test::waitFor(store.open());
    EXPECT_FALSE(store.hasMore());
    test::waitFor(store.loadMore()); // no cursor
    EXPECT_EQ(trendings(), 1);

    gifs.items.clear();
    for (int i = 1; i <= 60; ++i)
        gifs.items.append(fakeGif(QStringLiteral("p%1").arg(i)));
    // Retry loads the first page again even from the ready phase, which brings in the 60 new items
    // and a cursor. It is the second trending request.
    test::waitFor(store.retry());
    ASSERT_TRUE(store.hasMore());
    server.hold(QStringLiteral("/v1/gifs/trending"));
    // Kept and not waited for, as its answer is held. The task runs up to its first suspension, so
    // the flag is already set on the next line.
    auto first = store.loadMore();
    EXPECT_TRUE(store.loadingMore());
    EXPECT_EQ(store.phase(), GifPhase::ready);
    // This call has to return by itself: if it waited for the held page, the test would get no
    // further.
    test::waitFor(store.loadMore()); // the flag is set
    ASSERT_TRUE(server.waitForHeld(1, QStringLiteral("/v1/gifs/trending")));
    drain();
    EXPECT_EQ(server.heldCount(QStringLiteral("/v1/gifs/trending")), 1);
    server.release(QStringLiteral("/v1/gifs/trending"));
    test::waitFor(std::move(first));
    EXPECT_FALSE(store.loadingMore());
    EXPECT_EQ(store.items().size(), 48);
    EXPECT_EQ(trendings(), 3);

    store.searchFor(QStringLiteral("p"));
    test::waitFor(store.loadMore()); // loading
    // The clock has not moved, so the search is not sent either, and the sum stays at the three
    // earlier requests.
    EXPECT_EQ(trendings() + searches(), 3);
}

TEST_F(GifStoreTest, AStaleCursorStartsTheQueryOverSilently)
{
    test::waitFor(store.open());
    gifs.staleCursors << QStringLiteral("24");
    CapturedLog log;
    // Not waited for here, because the loading phase between the refusal and the new page would
    // otherwise be missed.
    auto more = store.loadMore();
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::loading; }));
    EXPECT_FALSE(store.failure());
    EXPECT_EQ(store.items().size(), 24); // the shown page stays until the new one arrives
    ASSERT_TRUE(runUntil([&] { return store.phase() == GifPhase::ready; }));
    test::waitFor(std::move(more));
    EXPECT_FALSE(store.failure());
    EXPECT_EQ(store.items().size(), 24);
    // The opening, the refused page and the first page again, the last without a cursor.
    EXPECT_EQ(trendings(), 3);
    EXPECT_FALSE(server.lastRequest(QStringLiteral("/v1/gifs/trending"))->queryValue(QStringLiteral("cursor")));
    EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("[gif] refused staleCursor")));
}

TEST_F(GifStoreTest, ARefusalIsShownLoggedAndASessionRefusalRevalidates)
{
    CapturedLog log;
    server.respondNext(QStringLiteral("/v1/gifs/trending"),
                       FakeResponse::errorJson(429, Json{{"code", "gif_rate_limited"}, {"retryAfterMs", 2500}}));
    test::waitFor(store.open());
    EXPECT_EQ(store.phase(), GifPhase::failed);
    EXPECT_EQ(store.failure(), GifFailure::rateLimited);
    EXPECT_EQ(store.failureName(), QStringLiteral("rateLimited"));
    // The server's 2500 ms are logged as whole seconds, rounded down to 2.
    EXPECT_TRUE(log.lines().join(u'\n').contains(
        QStringLiteral("[gif] refused rateLimited retryAfterSeconds=2")));
    EXPECT_EQ(revalidations, 0);

    server.failNext(QStringLiteral("/v1/gifs/trending"), 401, QStringLiteral("invalid_session"));
    test::waitFor(store.retry());
    EXPECT_EQ(store.failure(), GifFailure::session);
    // Only the refused session asks for a revalidation; the rate limit above left the count at 0.
    // The next retry succeeds, as failNext covers one request.
    EXPECT_EQ(revalidations, 1);

    test::waitFor(store.retry());
    EXPECT_EQ(store.phase(), GifPhase::ready);
    EXPECT_FALSE(store.failure());
}

TEST_F(GifStoreTest, RememberMovesAGifToTheFrontAndStoresItForTheAccount)
{
    test::waitFor(store.useCache(recentsOf(QStringLiteral("w1:u1"))));
    test::waitFor(store.remember(gif(QStringLiteral("a"))));
    test::waitFor(store.remember(gif(QStringLiteral("b"))));
    test::waitFor(store.remember(gif(QStringLiteral("a"))));
    // Remembering a again moves it to the front instead of adding it twice. The recents are shown
    // although trending was never opened.
    EXPECT_EQ(shownIds(), (QStringList{"a", "b"}));

    // A second store with empty memory, so whatever it lists was read from the database.
    GifStore other{api, [this] { return sessionToken; }, [] {}, clock};
    test::waitFor(other.useCache(recentsOf(QStringLiteral("w1:u1"))));
    ASSERT_EQ(other.recents().size(), 2);
    EXPECT_EQ(other.recents()[0].assetId, QStringLiteral("a"));
    EXPECT_EQ(other.recents()[0].previewUrl, gif(QStringLiteral("a")).previewUrl);
    EXPECT_EQ(other.recents()[0].label, QStringLiteral("Powered by KLIPY"));

    test::waitFor(other.useCache(nullptr));
    EXPECT_TRUE(other.recents().isEmpty());
    test::waitFor(other.remember(gif(QStringLiteral("c"))));
    // Without a cache the GIF c is not written anywhere, and the account still has its two
    // entries.
    EXPECT_EQ(test::waitFor(recentsOf(QStringLiteral("w1:u1"))->read()).size(), 2);
}

TEST_F(GifStoreTest, ARecentsReadOvertakenByAnotherBindingIsDropped)
{
    test::waitFor(recentsOf(QStringLiteral("w1:u1"))->remember(QStringLiteral("mine"), gif(QStringLiteral("mine")).toJson()));
    test::waitFor(recentsOf(QStringLiteral("w1:u2"))->remember(QStringLiteral("theirs"), gif(QStringLiteral("theirs")).toJson()));

    // Signed out while the first account's read runs.
    auto read = store.useCache(recentsOf(QStringLiteral("w1:u1")));
    test::waitFor(store.useCache(nullptr));
    test::waitFor(std::move(read));
    EXPECT_TRUE(store.recents().isEmpty());

    // Another account bound while the first read runs.
    auto first = store.useCache(recentsOf(QStringLiteral("w1:u1")));
    auto second = store.useCache(recentsOf(QStringLiteral("w1:u2")));
    // Both reads have to end first. Otherwise the late result for the first account, which must
    // not replace the second account's recents, could arrive after the checks.
    test::waitFor(std::move(first));
    test::waitFor(std::move(second));
    ASSERT_EQ(store.recents().size(), 1);
    EXPECT_EQ(store.recents()[0].assetId, QStringLiteral("theirs"));
}
