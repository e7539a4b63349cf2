// The window of messages around one message: loading it, paging both ways, failures.

#include "features/messages/data/message_context_store.h"
#include "messages_fixture.h"

#include <QSignalSpy>

using namespace quillora;
using namespace quillora::test;

namespace {

const QString kHistory = QStringLiteral("/v1/chats/c1/messages");

QStringList idsOf(const QList<Message> &messages)
{
    QStringList ids;
    for (const auto &message : messages)
        ids.append(message.id);
    return ids;
}

// "m<from>" .. "m<to>".
QStringList range(int from, int to)
{
    QStringList ids;
    for (int i = from; i <= to; ++i)
        ids.append(QStringLiteral("m%1").arg(i));
    return ids;
}

// Gives each test a fresh store centred on m100 in a seeded chat. The store is not loaded here, so
// tests can watch the first load or change the token before it.
class MessageContextStoreTest : public MessagesFixture {
protected:
    void SetUp() override
    {
        state.addChat(QStringLiteral("c1"), {QStringLiteral("u1"), QStringLiteral("u2")});
        // 200 messages leave room on both sides of m100: one full page and one short page lie
        // beyond the first window in each direction.
        for (int i = 1; i <= 200; ++i)
            state.addText(QStringLiteral("c1"), QStringLiteral("u2"),
                          QStringLiteral("text %1").arg(i), QStringLiteral("m%1").arg(i));
        store = std::make_unique<MessageContextStore>(api, QStringLiteral("c1"), tokenProvider(),
                                                      QStringLiteral("m100"));
        // Attached before any load, so the spy counts every change the store signals from its
        // first request on.
        spy = std::make_unique<QSignalSpy>(store.get(), &MessageContextStore::changed);
    }

    std::unique_ptr<MessageContextStore> store;
    // Declared after the store, so it is destroyed before the object it watches.
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(MessageContextStoreTest, LoadsTheWindowAroundTheMessage)
{
    // The task runs up to its first suspension before returning, so the phase can be checked while
    // the request is still pending.
    auto loading = store->load();
    EXPECT_EQ(store->phase(), MessageContextPhase::Loading);
    test::waitFor(std::move(loading));

    EXPECT_EQ(store->phase(), MessageContextPhase::Ready);
    // The 50 messages are 25 before m100 (75 to 99), m100 itself and 24 after it (101 to 124). The
    // cursors name the two edge messages.
    EXPECT_EQ(idsOf(store->messages()), range(75, 124));
    EXPECT_EQ(store->olderCursor(), QStringLiteral("older:75"));
    EXPECT_EQ(store->newerCursor(), QStringLiteral("newer:124"));
    EXPECT_FALSE(store->error());
    EXPECT_EQ(server.lastRequest(kHistory)->query,
              (QueryList{{"limit", "50"}, {"around", "m100"}}));
}

TEST_F(MessageContextStoreTest, WithoutATokenNothingHappens)
{
    heldToken.reset();
    test::waitFor(store->load());
    // Loading is also the phase before any load, so the missing signal and request are what prove
    // that the call returned early.
    EXPECT_EQ(store->phase(), MessageContextPhase::Loading);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(sent.sentCount(), 0);
}

TEST_F(MessageContextStoreTest, FailuresOfTheWindow)
{
    struct Case {
        const char *name;
        FakeResponse reply;
        MessageContextPhase phase;
        std::optional<QString> error;
    };
    // The status alone does not decide the phase: both 404 replies differ only in their code, and
    // just "message_not_found" means Unavailable, without an error text. The other replies end in
    // Failed with a text to show, the expired session having its own.
    const Case cases[] = {
        {"unknown message", FakeResponse::error(404, QStringLiteral("message_not_found")),
         MessageContextPhase::Unavailable, std::nullopt},
        {"expired session", FakeResponse::error(401, QStringLiteral("invalid_session")),
         MessageContextPhase::Failed, QStringLiteral("Сессия истекла")},
        {"server failure", FakeResponse::error(500, QStringLiteral("internal")),
         MessageContextPhase::Failed, QStringLiteral("Не удалось загрузить сообщения")},
        {"gone chat", FakeResponse::error(404, QStringLiteral("chat_not_found")),
         MessageContextPhase::Failed, QStringLiteral("Не удалось загрузить сообщения")},
    };
    // The cases share one store, so each load also starts from the outcome of the case before it.
    // An error left over from an earlier case would show in the comparison.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The prepared reply serves one request only, so the retry after the loop gets the
        // server's own answer.
        server.respondNext(kHistory, c.reply);
        spy->clear();
        test::waitFor(store->load());
        EXPECT_EQ(store->phase(), c.phase);
        EXPECT_EQ(store->error(), c.error);
        EXPECT_EQ(spy->count(), 2); // loading, then the outcome
    }

    // The screen's retry.
    test::waitFor(store->load());
    EXPECT_EQ(store->phase(), MessageContextPhase::Ready);
    EXPECT_FALSE(store->error());

    // A message the server really does not know.
    MessageContextStore unknown(api, QStringLiteral("c1"), tokenProvider(),
                                QStringLiteral("nope"));
    test::waitFor(unknown.load());
    EXPECT_EQ(unknown.phase(), MessageContextPhase::Unavailable);
}

TEST_F(MessageContextStoreTest, ASecondLoadReplacesTheWindow)
{
    test::waitFor(store->load());
    server.respondNext(kHistory,
                       FakeResponse::json(Json{{"messages",
                                                {state.messageJson(
                                                    *state.message("c1", "m100"), "u1")}},
                                               {"olderCursor", nullptr},
                                               {"newerCursor", nullptr}}));
    test::waitFor(store->load());
    // Had the reply been merged into the window, m75 to m124 would still be here.
    EXPECT_EQ(idsOf(store->messages()), QStringList{QStringLiteral("m100")});
    // A null cursor in the reply clears the held one, which marks that end as reached.
    EXPECT_FALSE(store->olderCursor());
    EXPECT_FALSE(store->newerCursor());
}

TEST_F(MessageContextStoreTest, PagesTowardsOlderAndNewerMessages)
{
    test::waitFor(store->load());
    test::waitFor(store->loadOlder());
    EXPECT_EQ(server.lastRequest(kHistory)->query,
              (QueryList{{"limit", "50"}, {"cursor", "older:75"}}));
    // The page before m75 holds 50 messages, m25 to m74, and goes in front of the window.
    EXPECT_EQ(idsOf(store->messages()), range(25, 124));
    EXPECT_EQ(store->olderCursor(), QStringLiteral("older:25"));
    EXPECT_EQ(store->newerCursor(), QStringLiteral("newer:124")) << "the page's newer cursor is ignored";

    // The first page brings m125 to m174, the second the remaining 26, m175 to m200, and with them
    // the end of the newer side.
    test::waitFor(store->loadNewer());
    test::waitFor(store->loadNewer());
    EXPECT_EQ(idsOf(store->messages()), range(25, 200));
    EXPECT_FALSE(store->newerCursor());
    EXPECT_EQ(store->phase(), MessageContextPhase::Ready);

    test::waitFor(store->loadOlder());
    // Only m1 to m24 were left, so this short page ends the older side.
    EXPECT_EQ(idsOf(store->messages()), range(1, 200));
    EXPECT_FALSE(store->olderCursor());

    // Both ends reached: nothing more to ask.
    sent.forget();
    test::waitFor(store->loadOlder());
    test::waitFor(store->loadNewer());
    EXPECT_EQ(sent.sentCount(), 0);
}

TEST_F(MessageContextStoreTest, OneLoadPerEndAtATimeBothEndsTogether)
{
    test::waitFor(store->load());
    // Holding the replies keeps both page requests in flight, so the flags and the repeated calls
    // below can be checked in that state.
    server.hold(kHistory);
    auto older = store->loadOlder();
    auto newer = store->loadNewer();
    EXPECT_TRUE(store->loadingOlder());
    EXPECT_TRUE(store->loadingNewer());
    ASSERT_TRUE(server.waitForHeld(2));
    // These calls must finish while the replies are still held; if they joined or repeated the
    // running requests, the wait could not end here.
    test::waitFor(store->loadOlder());
    test::waitFor(store->loadNewer());
    // One request for the window and one for each end.
    EXPECT_EQ(sent.sentCount(kHistory), 3);

    server.release(kHistory);
    test::waitFor(std::move(older));
    test::waitFor(std::move(newer));
    EXPECT_FALSE(store->loadingOlder());
    EXPECT_FALSE(store->loadingNewer());
    // Both pages are kept whichever reply is handled first: 75 - 50 = 25 and 124 + 50 = 174.
    EXPECT_EQ(idsOf(store->messages()), range(25, 174));
}

TEST_F(MessageContextStoreTest, AFailedPageChangesNothing)
{
    test::waitFor(store->load());
    const auto before = idsOf(store->messages());
    // Even a 401, which turns a window load into Failed, leaves the phase and error alone when it
    // hits a page. The kept cursor lets the same page be asked for again.
    for (const int status : {500, 401}) {
        server.failNext(kHistory, status, QStringLiteral("boom"));
        spy->clear();
        test::waitFor(store->loadOlder());
        EXPECT_EQ(idsOf(store->messages()), before);
        EXPECT_EQ(store->olderCursor(), QStringLiteral("older:75"));
        EXPECT_EQ(store->phase(), MessageContextPhase::Ready);
        EXPECT_FALSE(store->error());
        EXPECT_FALSE(store->loadingOlder());
        EXPECT_EQ(spy->count(), 2); // loading, then done
    }
    // Here the connection drops without any HTTP answer, and the newer end must recover in the
    // same way.
    server.dropAll(kHistory);
    test::waitFor(store->loadNewer());
    EXPECT_EQ(store->newerCursor(), QStringLiteral("newer:124"));
    EXPECT_FALSE(store->loadingNewer());
}

TEST_F(MessageContextStoreTest, ARepeatedMessageReplacesTheHeldOne)
{
    test::waitFor(store->load());
    FakeMessage *message = state.message("c1", "m75");
    // The window already holds m75 with its earlier revision, so 5 shows that the copy from the
    // page has taken its place.
    message->revision = 5;
    server.respondNext(kHistory,
                       FakeResponse::json(Json{{"messages", {state.messageJson(*message, "u1")}},
                                               {"olderCursor", "older:10"}}));
    test::waitFor(store->loadOlder());
    // The same 50 ids remain: the repeated message is replaced where it stands, not added a second
    // time.
    EXPECT_EQ(idsOf(store->messages()), range(75, 124));
    EXPECT_EQ(store->messages().first().revision, 5);
    // The cursor moves on although the page brought no new message; otherwise the next call would
    // ask for the same page again.
    EXPECT_EQ(store->olderCursor(), QStringLiteral("older:10"));
}

TEST_F(MessageContextStoreTest, APageOfAReplacedWindowIsDropped)
{
    test::waitFor(store->load());
    server.hold(kHistory);
    auto older = store->loadOlder();
    ASSERT_TRUE(server.waitForHeld(1));
    // Starts a new window while the older page is still unanswered, which makes that page belong
    // to a window being replaced.
    auto reload = store->load();
    ASSERT_TRUE(server.waitForHeld(2));
    server.release(kHistory);
    test::waitFor(std::move(older));
    test::waitFor(std::move(reload));
    // If the page were still applied, the window would begin at m25 and the older cursor would be
    // "older:25".
    EXPECT_EQ(idsOf(store->messages()), range(75, 124));
    EXPECT_EQ(store->olderCursor(), QStringLiteral("older:75"));
}

TEST_F(MessageContextStoreTest, RepliesThatArriveAfterANewerWindowAreDropped)
{
    // The newer window holds only the centre message, so anything mixed into it shows.
    const Json centreOnly{{"messages", {state.messageJson(*state.message("c1", "m100"), "u1")}},
                          {"olderCursor", "older:100"},
                          {"newerCursor", nullptr}};
    struct Case {
        const char *name;
        std::function<QCoro::Task<>()> late; // started first, answered last
    };
    const Case cases[] = {
        {"an older page asked with the old window's cursor",
         [&] { return store->loadOlder(); }},
        {"an earlier load", [&] { return store->load(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the full window, since the case before leaves only m100 in the store.
        test::waitFor(store->load());
        ASSERT_EQ(idsOf(store->messages()), range(75, 124));

        server.hold(kHistory);
        auto late = c.late();
        ASSERT_TRUE(server.waitForHeld(1));
        // New requests are answered again while the one already held stays held. This lets the
        // second load overtake the late one.
        server.stopHolding(kHistory);
        // Prepared only after the late request is held, so the reply goes to the load that
        // follows.
        server.respondNext(kHistory, FakeResponse::json(centreOnly));
        test::waitFor(store->load());
        ASSERT_EQ(idsOf(store->messages()), QStringList{QStringLiteral("m100")});

        ASSERT_TRUE(server.releaseNext(kHistory));
        test::waitFor(std::move(late));
        // A late page would add m25 to m74 here, and a late window would bring back m75 to m124.
        EXPECT_EQ(idsOf(store->messages()), QStringList{QStringLiteral("m100")});
        EXPECT_EQ(store->olderCursor(), QStringLiteral("older:100"));
        EXPECT_FALSE(store->newerCursor());
        EXPECT_EQ(store->phase(), MessageContextPhase::Ready);
        // Dropping the reply must still end the loading state, or later calls for older messages
        // would return without asking.
        EXPECT_FALSE(store->loadingOlder());
    }
}

TEST_F(MessageContextStoreTest, NothingIsNotifiedAfterDispose)
{
    server.hold(kHistory);
    auto loading = store->load();
    ASSERT_TRUE(server.waitForHeld(1));
    store->dispose();
    // Discards the signal sent when loading began, so that only signals after disposal are
    // counted.
    spy->clear();
    server.release(kHistory);
    // The task still runs to its end after disposal; its result is discarded, which is why the
    // phase stays at Loading.
    test::waitFor(std::move(loading));
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(store->phase(), MessageContextPhase::Loading);
    test::waitFor(store->load());
    // The one request is the load from before disposal; the load after it sends nothing.
    EXPECT_EQ(sent.sentCount(kHistory), 1);
}

} // namespace
