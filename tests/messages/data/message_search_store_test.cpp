// Message search as the user types: the pause, the minimum length, late replies, paging and
// its failures, on the fake clock.

#include "features/messages/data/message_search_store.h"
#include "messages_fixture.h"

#include <QSignalSpy>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Drives a MessageSearchStore through ask(), retry(), loadMore() and dispose() and checks its
// phase, hits, cursor, error and change notices. A new text first waits out a pause on the fake
// clock, then one request goes to the fake server, and the reply moves the phase to Ready or
// Failed. Time moves only when a test advances the clock, and replies can be held back, so the
// tests fix the order in which pauses, requests and replies meet. The message counts made in SetUp
// matter, because a page holds 30 hits and many tests depend on a second page.
const QString kAllChats = QStringLiteral("/v1/messages/search");
// The path used when makeStore() is given "c1"; without a chat id the requests go to kAllChats.
const QString kChatSearch = QStringLiteral("/v1/chats/c1/messages/search");

// Makes one search hit in the server's JSON form. It leaves out senderId, which a test below adds
// with a wrong type.
Json hit(const char *messageId, const char *text)
{
    return Json{{"messageId", messageId}, {"chatId", "c1"},
                {"snippet", Json{{"text", text}, {"highlights", Json::array()}}}};
}

class MessageSearchStoreTest : public MessagesFixture {
protected:
    void SetUp() override
    {
        state.addChat(QStringLiteral("c1"), {QStringLiteral("u1"), QStringLiteral("u2")});
        state.addChat(QStringLiteral("c2"), {QStringLiteral("u1")});
        // 40 matches against a page of 30 leave 10 for a second and last page. Changing this
        // number breaks the tests that expect 30 and then 40 hits.
        for (int i = 1; i <= 40; ++i)
            state.addText(QStringLiteral("c1"), QStringLiteral("u2"),
                          QStringLiteral("apple pie %1").arg(i));
        // The only text containing "apricot", so a search for it gives exactly one hit and cannot
        // be confused with the reply to "apple".
        state.addText(QStringLiteral("c2"), QStringLiteral("u1"), QStringLiteral("apricot"));
        state.addText(QStringLiteral("c2"), QStringLiteral("u1"), QStringLiteral("apple jam"));
    }

    std::unique_ptr<MessageSearchStore> makeStore(std::optional<QString> chatId = std::nullopt)
    {
        auto store = std::make_unique<MessageSearchStore>(
            api, tokenProvider(), clock, MessageSearchQuery{QString(), chatId});
        // The spy follows the store made last; calling makeStore() again replaces it and loses the
        // earlier count.
        spy = std::make_unique<QSignalSpy>(store.get(), &MessageSearchStore::changed);
        return store;
    }

    // Asks, lets the pause pass and waits for the search to settle.
    void search(MessageSearchStore &store, const QString &text)
    {
        store.ask(text);
        clock.advance(kMessageSearchPause);
        // Failed ends the wait as well as Ready, so callers check the phase themselves. A failed
        // ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(runUntil([&] { return store.phase() != MessageSearchPhase::Searching; }));
    }

    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(MessageSearchStoreTest, SearchesTheTrimmedTextAfterThePause)
{
    auto store = makeStore();
    // The no-break space must be trimmed too. What remains, "ap", has just the minimum length of
    // 2.
    store->ask(QStringLiteral("  ap \u00a0"));
    EXPECT_EQ(store->phase(), MessageSearchPhase::Searching);
    EXPECT_EQ(spy->count(), 1);

    // Tests both sides of the 300 ms pause: nothing is sent after 299 ms, and the last millisecond
    // starts the search.
    clock.advance(299ms);
    EXPECT_EQ(sent.sentCount(kAllChats), 0);
    clock.advance(1ms);
    ASSERT_TRUE(runUntil([&] { return store->phase() == MessageSearchPhase::Ready; }));

    const auto request = server.lastRequest(kAllChats);
    ASSERT_TRUE(request);
    // Compares the whole query, so it also proves that a first page is asked for without a cursor.
    EXPECT_EQ(request->query, (QueryList{{"q", "ap"}, {"limit", "30"}}));
    // Across both chats 42 texts begin with "ap" (40 pies, "apricot" and "apple jam"), so one page
    // is full and more remain.
    EXPECT_EQ(store->results().size(), 30);
    EXPECT_TRUE(store->hasMore());
    EXPECT_FALSE(store->error());
}

TEST_F(MessageSearchStoreTest, ShortTextsClearTheHitsWithoutARequest)
{
    auto store = makeStore(QStringLiteral("c1"));
    // A finished search comes first, so that there are hits for the short text to clear.
    search(*store, QStringLiteral("pie"));
    ASSERT_EQ(store->phase(), MessageSearchPhase::Ready);
    ASSERT_FALSE(store->results().isEmpty());
    sent.forget();

    // After trimming these have 1, 1 and 0 units, all under the minimum.
    for (const QString &text : {QStringLiteral("p"), QStringLiteral("  x  "), QString()}) {
        SCOPED_TRACE(text.toStdString());
        spy->clear();
        store->ask(text);
        EXPECT_EQ(store->phase(), MessageSearchPhase::Idle);
        EXPECT_TRUE(store->results().isEmpty());
        EXPECT_FALSE(store->hasMore());
        // Expected in every round, even when the store is already Idle and empty: a changed text
        // is a change of its own.
        EXPECT_EQ(spy->count(), 1);
    }
    clock.advance(1s);
    EXPECT_EQ(sent.sentCount(), 0);
    // The short text must leave no pause running, not merely a pause that ends without a request.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(MessageSearchStoreTest, QuickTypingMakesOneRequestForTheLastText)
{
    auto store = makeStore(QStringLiteral("c1"));
    store->ask(QStringLiteral("ap"));
    clock.advance(100ms);
    store->ask(QStringLiteral("app"));
    clock.advance(100ms);
    store->ask(QStringLiteral("appl"));
    // The asks came at 0, 100 and 200 ms, so this moves the clock to 499 ms. Had the pause not
    // restarted with each ask, a request would have gone out at 300 ms.
    clock.advance(299ms);
    EXPECT_EQ(sent.sentCount(kChatSearch), 0);
    clock.advance(1ms);
    ASSERT_TRUE(runUntil([&] { return store->phase() == MessageSearchPhase::Ready; }));
    ASSERT_EQ(server.requestCount(kChatSearch), 1);
    EXPECT_EQ(server.lastRequest(kChatSearch)->queryValue("q"), QStringLiteral("appl"));
}

TEST_F(MessageSearchStoreTest, TheSameTextNeitherNotifiesNorSearches)
{
    auto store = makeStore();
    search(*store, QStringLiteral("apple"));
    // Clears the notices and the request log of the first search, so the zeros below speak only of
    // the repeated ask.
    spy->clear();
    sent.forget();
    store->ask(QStringLiteral("apple"));
    clock.advance(1s);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(sent.sentCount(), 0);
}

TEST_F(MessageSearchStoreTest, ALateReplyToAnEarlierTextIsDropped)
{
    auto store = makeStore();
    server.hold(kAllChats);
    store->ask(QStringLiteral("apple"));
    clock.advance(kMessageSearchPause);
    // The first request must have reached the server before the text changes. Otherwise the second
    // ask would only cancel a pause, and there would be no late reply to drop.
    ASSERT_TRUE(server.waitForHeld(1));
    store->ask(QStringLiteral("apricot"));
    clock.advance(kMessageSearchPause);
    ASSERT_TRUE(server.waitForHeld(2));

    ASSERT_TRUE(server.releaseNext(kAllChats)); // the reply to "apple"
    // Gives the dropped reply time to arrive; without this the next two checks could pass simply
    // because nothing had been processed yet.
    settle(1);
    EXPECT_EQ(store->phase(), MessageSearchPhase::Searching);
    EXPECT_TRUE(store->results().isEmpty());

    server.release(kAllChats); // the reply to "apricot"
    ASSERT_TRUE(runUntil([&] { return store->phase() == MessageSearchPhase::Ready; }));
    ASSERT_EQ(store->results().size(), 1);
    EXPECT_EQ(store->results().first().snippet.text, QStringLiteral("apricot"));
}

TEST_F(MessageSearchStoreTest, TheHitsOfThePreviousQueryStayUntilTheNewOnesArrive)
{
    auto store = makeStore(QStringLiteral("c1"));
    search(*store, QStringLiteral("pie 1"));
    const auto before = store->results();
    ASSERT_FALSE(before.isEmpty());
    // The clock is not advanced, so the store is still in its pause. Old hits stay visible here,
    // while a text that is too short removes them at once.
    store->ask(QStringLiteral("pie 2"));
    EXPECT_EQ(store->phase(), MessageSearchPhase::Searching);
    EXPECT_EQ(store->results(), before);
}

TEST_F(MessageSearchStoreTest, AFailedSearchShowsItsTextAndRetryRunsAtOnce)
{
    auto store = makeStore();
    // The fault applies to one request, which is why the retry below gets a normal answer.
    server.failNext(kAllChats, 429, QStringLiteral("rate_limited"));
    search(*store, QStringLiteral("apple"));
    EXPECT_EQ(store->phase(), MessageSearchPhase::Failed);
    EXPECT_EQ(store->error(), QStringLiteral("Слишком часто. Попробуйте через несколько секунд"));
    EXPECT_TRUE(store->results().isEmpty());
    EXPECT_FALSE(store->hasMore());

    auto retry = store->retry();
    // Checked before the task is awaited: retry() must change the phase and drop the error as soon
    // as it is called.
    EXPECT_EQ(store->phase(), MessageSearchPhase::Searching);
    EXPECT_FALSE(store->error());
    test::waitFor(std::move(retry)); // no clock movement: no pause
    EXPECT_EQ(store->phase(), MessageSearchPhase::Ready);
    EXPECT_EQ(store->results().size(), 30);
}

TEST_F(MessageSearchStoreTest, WithoutATokenTheSearchWaits)
{
    auto store = makeStore();
    // The token is removed before the ask, so the pause runs out with nothing to sign the request
    // with. The store must then stay in Searching and not report a failure.
    heldToken.reset();
    store->ask(QStringLiteral("apple"));
    clock.advance(1s);
    EXPECT_EQ(sent.sentCount(), 0);
    EXPECT_EQ(store->phase(), MessageSearchPhase::Searching);
}

TEST_F(MessageSearchStoreTest, PagesAreAppendedAndARepeatedHitIsReplacedInPlace)
{
    auto store = makeStore(QStringLiteral("c1"));
    search(*store, QStringLiteral("apple"));
    ASSERT_EQ(store->results().size(), 30);
    // Taken from the middle of the list, so a hit that was moved to the front or the end would be
    // noticed.
    const QString second = store->results().at(1).messageId;

    // The id is known only at run time, so it is filled in after the hit is built.
    auto repeated = hit("", "changed");
    repeated["messageId"] = toStd(second);
    server.respondNext(kChatSearch,
                       FakeResponse::json(Json{{"results", {repeated, hit("n1", "apple new")}},
                                               {"nextCursor", "more"}}));
    test::waitFor(store->loadMore());
    // Of the two hits in the page one is already known, so 30 + 2 gives 31 and not 32.
    ASSERT_EQ(store->results().size(), 31);
    EXPECT_EQ(store->results().at(1).snippet.text, QStringLiteral("changed"));
    EXPECT_EQ(store->results().last().messageId, QStringLiteral("n1"));
    EXPECT_EQ(store->nextCursor(), QStringLiteral("more"));
    EXPECT_FALSE(store->loadingMore());
    // The cursor "s1.30" is the one the first page returned; "more" from this reply would go into
    // the next request.
    EXPECT_EQ(server.lastRequest(kChatSearch)->query,
              (QueryList{{"q", "apple"}, {"limit", "30"}, {"cursor", "s1.30"}}));
}

TEST_F(MessageSearchStoreTest, LoadMoreDoesNothingWhenNoPageCanBeLoaded)
{
    auto store = makeStore(QStringLiteral("c1"));

    // Searching: no page yet.
    store->ask(QStringLiteral("apple"));
    test::waitFor(store->loadMore());
    EXPECT_EQ(sent.sentCount(), 0);

    clock.advance(kMessageSearchPause);
    ASSERT_TRUE(runUntil([&] { return store->phase() == MessageSearchPhase::Ready; }));

    // While a page is loading.
    server.hold(kChatSearch);
    auto first = store->loadMore();
    // Set by the call itself, before the reply, which is what lets the second loadMore() below see
    // that a page is under way.
    EXPECT_TRUE(store->loadingMore());
    ASSERT_TRUE(server.waitForHeld(1));
    // Must finish although the server still holds the first page: the call returns and does not
    // wait for that page.
    test::waitFor(store->loadMore());
    // Two requests in total: the search itself and one page.
    EXPECT_EQ(sent.sentCount(kChatSearch), 2);
    server.release(kChatSearch);
    test::waitFor(std::move(first));
    EXPECT_FALSE(store->loadingMore());

    // The last page is in: no cursor.
    ASSERT_FALSE(store->hasMore());
    test::waitFor(store->loadMore());
    EXPECT_EQ(sent.sentCount(kChatSearch), 2);
}

TEST_F(MessageSearchStoreTest, AStaleCursorEndsPagingButKeepsTheHits)
{
    auto store = makeStore(QStringLiteral("c1"));
    search(*store, QStringLiteral("apple"));
    // Makes the server refuse the cursor the store already holds, while the loaded hits remain
    // valid.
    state.invalidateSearchCursors();
    spy->clear();
    test::waitFor(store->loadMore());
    EXPECT_EQ(store->results().size(), 30);
    EXPECT_FALSE(store->hasMore());
    EXPECT_EQ(store->error(), QStringLiteral("Дальше не листается — начните поиск заново"));
    // A failed page is not a failed search: the phase stays Ready and only error() tells of it.
    EXPECT_EQ(store->phase(), MessageSearchPhase::Ready);
    EXPECT_FALSE(store->loadingMore());
    // A lower bound, so the test does not fix how many notices the store sends while a page loads
    // and fails.
    EXPECT_GE(spy->count(), 2);
}

TEST_F(MessageSearchStoreTest, AReplyWithAValueOfTheWrongTypeIsAnIncompleteReply)
{
    auto store = makeStore(QStringLiteral("c1"));
    auto odd = hit("m1", "apple");
    odd["senderId"] = 42; // a sender id must be a text
    server.respondNext(kChatSearch, FakeResponse::json(Json{{"results", {odd}}}));
    search(*store, QStringLiteral("apple"));
    EXPECT_EQ(store->phase(), MessageSearchPhase::Failed);
    EXPECT_EQ(store->error(), QStringLiteral("Сервер вернул неполный ответ"));
    EXPECT_TRUE(store->results().isEmpty());

    // The odd reply was set for one request only, so the retry reaches the normal search.
    test::waitFor(store->retry());
    ASSERT_EQ(store->phase(), MessageSearchPhase::Ready);
    const auto cursor = store->nextCursor();
    // The same rule for a page: the list is fine but the cursor is a number. The reply must be
    // rejected as a whole, leaving the old cursor and the 30 hits in place.
    server.respondNext(kChatSearch,
                       FakeResponse::json(Json{{"results", Json::array()}, {"nextCursor", 7}}));
    test::waitFor(store->loadMore());
    EXPECT_EQ(store->error(), QStringLiteral("Сервер вернул неполный ответ"));
    EXPECT_FALSE(store->loadingMore());
    EXPECT_EQ(store->nextCursor(), cursor);
    EXPECT_EQ(store->results().size(), 30);
}

TEST_F(MessageSearchStoreTest, AnotherPageFailureKeepsTheCursorForAnotherTry)
{
    auto store = makeStore(QStringLiteral("c1"));
    search(*store, QStringLiteral("apple"));
    const auto cursor = store->nextCursor();
    // Unlike a stale cursor, a 500 says nothing against the cursor, so the store keeps it and the
    // next loadMore() can ask for the same page.
    server.failNext(kChatSearch, 500, QStringLiteral("internal"));
    test::waitFor(store->loadMore());
    EXPECT_EQ(store->error(), QStringLiteral("Не удалось найти сообщения"));
    EXPECT_EQ(store->nextCursor(), cursor);
    EXPECT_EQ(store->results().size(), 30);

    test::waitFor(store->loadMore());
    EXPECT_FALSE(store->error());
    // 30 + 10: the page that failed is loaded once, without a gap or a repeat.
    EXPECT_EQ(store->results().size(), 40);
    EXPECT_FALSE(store->hasMore());
}

TEST_F(MessageSearchStoreTest, ANewQueryVoidsThePageInFlight)
{
    auto store = makeStore(QStringLiteral("c1"));
    search(*store, QStringLiteral("apple"));
    server.hold(kChatSearch);
    auto page = store->loadMore();
    ASSERT_TRUE(server.waitForHeld(1));

    store->ask(QStringLiteral("pie"));
    // The new text resets paging at once, though the old page is still held by the server. The old
    // cursor belongs to "apple" and must not be used for "pie".
    EXPECT_FALSE(store->loadingMore());
    EXPECT_FALSE(store->hasMore());
    server.release(kChatSearch);
    test::waitFor(std::move(page));
    EXPECT_EQ(store->results().size(), 30) << "the old page was not appended";

    clock.advance(kMessageSearchPause);
    ASSERT_TRUE(runUntil([&] { return store->phase() == MessageSearchPhase::Ready; }));
    EXPECT_TRUE(store->hasMore());
    // Loading again to 40 shows that the dropped page left no loading flag behind that would block
    // paging for the new query.
    test::waitFor(store->loadMore());
    EXPECT_EQ(store->results().size(), 40);
}

TEST_F(MessageSearchStoreTest, NothingIsNotifiedAfterDispose)
{
    auto store = makeStore();
    server.hold(kAllChats);
    store->ask(QStringLiteral("apple"));
    clock.advance(kMessageSearchPause);
    ASSERT_TRUE(server.waitForHeld(1));
    // Now two things are open at once, a held request and a running pause, and dispose() has to
    // silence both.
    store->ask(QStringLiteral("apricot")); // a pending pause
    store->dispose();
    spy->clear();

    clock.advance(1s);
    server.release(kAllChats);
    settle();
    EXPECT_EQ(spy->count(), 0);
    // The one request is the one for "apple"; the pause for "apricot" must never turn into a
    // second.
    EXPECT_EQ(server.requestCount(kAllChats), 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(MessageSearchStoreTest, QueriesCompareBothFields)
{
    const MessageSearchQuery a{QStringLiteral("x"), QStringLiteral("c1")};
    EXPECT_EQ(a, a.withText(QStringLiteral("x")));
    EXPECT_NE(a, (MessageSearchQuery{QStringLiteral("x"), std::nullopt}));
    // Equal queries must have equal hashes, or they could not serve as keys in a QHash or QSet.
    EXPECT_EQ(qHash(a), qHash(a.withText(QStringLiteral("x"))));
    // The byte order mark counts as space to trim, so a single letter is left, one short of the
    // minimum.
    EXPECT_FALSE((MessageSearchQuery{QStringLiteral(" \ufeffa ")}).isSearchable());
    // The minimum counts UTF-16 units and not visible characters, so one emoji is enough where one
    // letter is not.
    EXPECT_TRUE((MessageSearchQuery{QStringLiteral("😀")}).isSearchable()) << "2 UTF-16 units";
}

} // namespace
