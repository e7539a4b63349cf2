// Opening a chat from the cache and paging its history.

#include "timeline_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Runs the store through opening, refreshing and paging a chat, and checks that cached, fetched
// and live messages join into one window without duplicates. A history page holds at most 50
// messages, and most expected ranges follow from that. The first load opens the window and sets
// the older cursor; later loads are refreshes that leave the cursor alone, and loadOlder() moves
// it back. Tests that need overlapping work hold the server's replies, start the calls as Pending
// and then release them. rememberWindow() needs attachCache() first and has to run before
// hydrate().
class TimelineHistory : public TimelineFixture {
protected:
    // The server's messages with sequences in [first, last] as the cache holds them, with the
    // position of the window.
    void rememberWindow(qint64 first, qint64 last)
    {
        QList<Message> window;
        for (const FakeMessage &message : messages.chat(kChat)->messages) {
            if (message.sequence >= first && message.sequence <= last)
                window << Message::fromJson(messages.messageJson(message, kOwn));
        }
        // The cursor and the position must both name the last message of the window. For (61, 90)
        // that is 30 messages, "ev:90" and 90.
        test::waitFor(cache->remember(kChat, window, QStringLiteral("ev:%1").arg(last),
                                      clock.now(), last));
    }
};

} // namespace

TEST_F(TimelineHistory, HydrateAndLoadInOneTurnMakeTheFirstLoadOpenTheWindow)
{
    messages.addTexts(kChat, kOther, 120);
    attachCache();
    rememberWindow(61, 90);
    connectRealtime();
    makeStore();
    // Holding the page gives the cached window time to show first, so both stages can be checked
    // apart.
    server.hold(kHistory);

    // As the home screen does: both started in the same turn, neither awaited.
    Pending<> hydrating(store->hydrate());
    Pending<> loading(store->load());
    // The cache is read on the database worker: nothing is held yet, and the load has already
    // decided that it opens the window.
    EXPECT_TRUE(store->messages().isEmpty());
    EXPECT_EQ(store->phase(), TimelinePhase::Loading);

    ASSERT_TRUE(server.waitForHeld(1, kHistory));
    ASSERT_TRUE(hydrating.waitDone());
    EXPECT_EQ(store->phase(), TimelinePhase::Ready) << "the cached window shows before the page";
    // serverIds(61) runs to 120, and its first 30 ids are 61 to 90, exactly the cached window.
    EXPECT_EQ(heldIds(), serverIds(61).mid(0, 30));
    // The cache brings no older cursor, so paging back has to wait for a page from the server.
    EXPECT_FALSE(store->hasOlder());

    server.release();
    ASSERT_TRUE(loading.waitDone());
    ASSERT_TRUE(loading.succeeded());
    // The page holds 71 to 120, so older history continues before 71, although the cache already
    // reaches back to 61.
    EXPECT_EQ(store->olderCursor(), QStringLiteral("older:71"));
    EXPECT_EQ(heldIds(), serverIds(61));
    EXPECT_EQ(TimelineStoreProbe::sequence(*store), 120);

    // The page before 71 is 21 to 70. Messages 61 to 70 are already held from the cache and must
    // not appear twice.
    test::waitFor(store->loadOlder());
    EXPECT_EQ(heldIds(), serverIds(21));
    EXPECT_EQ(store->olderCursor(), QStringLiteral("older:21"));
    expectModelMirrorsStore();
    EXPECT_EQ(modelSignals.resets, 0);
}

TEST_F(TimelineHistory, ALoadStartedAfterTheCachedWindowShowsIsARefresh)
{
    messages.addTexts(kChat, kOther, 120);
    attachCache();
    rememberWindow(61, 90);
    connectRealtime();
    makeStore();

    test::waitFor(store->hydrate());
    EXPECT_EQ(store->phase(), TimelinePhase::Ready);
    test::waitFor(store->load());
    // The page overlaps the cached window: a refresh keeps the (absent) older cursor.
    EXPECT_EQ(heldIds(), serverIds(61));
    EXPECT_FALSE(store->hasOlder());
}

TEST_F(TimelineHistory, PagesOlderHistoryToTheStartAndRefreshesTheNewest)
{
    messages.addTexts(kChat, kOther, 120);
    connectRealtime();
    makeStore();

    test::waitFor(store->load());
    // The newest 50 of 120 messages begin at 71.
    EXPECT_EQ(heldIds(), serverIds(71));
    EXPECT_EQ(modelSignals.insertedRows, (QList<std::pair<int, int>>{{0, 49}}));

    test::waitFor(store->loadOlder());
    EXPECT_EQ(heldIds(), serverIds(21));
    // The older page goes in below the rows shown, with one signal.
    EXPECT_EQ(modelSignals.insertedRows.last(), std::make_pair(50, 99));
    // Only 1 to 20 are left. This short last page leaves no cursor, which is what hasOlder()
    // reports next.
    test::waitFor(store->loadOlder());
    EXPECT_EQ(heldIds(), serverIds(1));
    EXPECT_FALSE(store->hasOlder());

    const int requests = server.requestCount(kHistory);
    test::waitFor(store->loadOlder());
    EXPECT_EQ(server.requestCount(kHistory), requests) << "no older history: no request";

    // Newer messages that the socket missed come with a refresh, which keeps the older cursor.
    messages.withholdLive = true;
    // The socket stays silent about these three, so the store can learn of them only from the
    // refresh.
    messages.addTexts(kChat, kOther, 3);
    messages.withholdLive = false;
    test::waitFor(store->load());
    EXPECT_EQ(heldIds(), serverIds(1));
    EXPECT_FALSE(store->hasOlder());
    EXPECT_EQ(modelSignals.insertedRows.last(), std::make_pair(0, 2));

    EXPECT_TRUE(test::waitFor(store->loadAround(serverIdAt(5))));
    // The one extra request is the refresh above; loadAround() found message 5 in the window and
    // returned true without asking.
    EXPECT_EQ(server.requestCount(kHistory), requests + 1) << "a held message needs no request";
    expectModelMirrorsStore();
    EXPECT_EQ(modelSignals.resets, 0);
}

TEST_F(TimelineHistory, LoadsRequestedDuringALoadMakeExactlyOneMore)
{
    messages.addTexts(kChat, kOther, 5);
    connectRealtime();
    makeStore();
    server.hold(kHistory);

    Pending<> first(store->load());
    ASSERT_TRUE(server.waitForHeld(1, kHistory));
    // These three calls arrive while the first load is open. They share a single follow-up load,
    // and each of their tasks still completes.
    Pending<> second(store->load());
    Pending<> third(store->load());
    Pending<> fourth(store->load());
    // Holding has to stop before the release, or the follow-up request would be held as well and
    // the waits below would not end.
    server.stopHolding(kHistory);
    server.release(kHistory);
    ASSERT_TRUE(first.waitDone() && second.waitDone() && third.waitDone() && fourth.waitDone());
    settle();
    EXPECT_EQ(server.requestCount(kHistory), 2);
}

TEST_F(TimelineHistory, AFailedFirstLoadFailsAndAFailedRefreshOnlyShowsTheError)
{
    messages.addTexts(kChat, kOther, 5);
    connectRealtime();
    makeStore();

    server.failNext(kHistory, 500, QStringLiteral("boom"));
    test::waitFor(store->load());
    // Nothing was held when the load failed, so the whole timeline is in the failed phase. The
    // failures further down find messages held and leave the phase at Ready.
    EXPECT_EQ(store->phase(), TimelinePhase::Failed);
    EXPECT_EQ(store->errorText(), QStringLiteral("Не удалось загрузить сообщения"));

    test::waitFor(store->load());
    EXPECT_EQ(store->phase(), TimelinePhase::Ready);
    EXPECT_FALSE(store->error());

    // A 401 is also reported through onSessionInvalid, and one refused load must report it just
    // once.
    server.failNext(kHistory, 401);
    test::waitFor(store->load());
    EXPECT_EQ(store->phase(), TimelinePhase::Ready) << "messages are held";
    EXPECT_EQ(store->errorText(), QStringLiteral("Сессия истекла"));
    EXPECT_EQ(sessionInvalidCalls, 1);

    // A value of the wrong type in the page is an unreadable reply, not a crash.
    server.respondNext(kHistory, FakeResponse::json(Json{{"messages", Json::array()},
                                                         {"chatSequence", "many"}}));
    test::waitFor(store->load());
    EXPECT_EQ(store->errorText(), QStringLiteral("Сервер вернул неполный ответ"));
}

TEST_F(TimelineHistory, LoadAroundBringsAMessageOutsideTheWindow)
{
    messages.addTexts(kChat, kOther, 200);
    connectRealtime();
    makeStore();
    test::waitFor(store->load());

    // The window starts at 151, so message 40 lies outside it and has to be fetched.
    const QString old = serverIdAt(40);
    EXPECT_TRUE(test::waitFor(store->loadAround(old)));
    EXPECT_TRUE(store->holds(old));
    // Older pages must go on from 151. If the cursor jumped to the page around 40, the messages
    // between the two parts would be passed over.
    EXPECT_EQ(store->olderCursor(), QStringLiteral("older:151")) << "the cursor stays";
    EXPECT_FALSE(test::waitFor(store->loadAround(QStringLiteral("gone"))));
    expectModelMirrorsStore();
}

TEST_F(TimelineHistory, APageThatArrivesAfterDisposeChangesNothing)
{
    messages.addTexts(kChat, kOther, 5);
    connectRealtime();
    makeStore();
    int notifications = 0;
    QObject::connect(store.get(), &TimelineStore::changed, [&] { ++notifications; });
    server.hold(kHistory);
    Pending<> loading(store->load());
    ASSERT_TRUE(server.waitForHeld(1, kHistory));
    // Starting the load may itself notify, so the count begins again just before dispose().
    // Anything counted later comes from the disposed store.
    notifications = 0;
    store->dispose();
    server.release(kHistory);
    ASSERT_TRUE(loading.waitDone());
    settle();
    EXPECT_TRUE(store->messages().isEmpty());
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(TimelineHistory, TheWindowAndItsPositionAreWrittenBackToTheCache)
{
    messages.addTexts(kChat, kOther, 120);
    attachCache();
    connectRealtime();
    makeStore();
    test::waitFor(store->load());
    // The window is written to the cache apart from the load, so the test lets that work finish
    // before it reads.
    settle();

    auto cached = test::waitFor(cache->read(kChat));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->messages.size(), 50);
    EXPECT_EQ(cached->sequence, 120);
    EXPECT_EQ(cached->cursor, QStringLiteral("ev:120"));

    const QString edited = serverIdAt(100);
    messages.editText(kChat, edited, QStringLiteral("правка"));
    const QString added = messages.addText(kChat, kOther, QStringLiteral("новое")).id;
    // The edit takes sequence 121 and the new message 122, so reaching 122 means that both were
    // applied.
    ASSERT_TRUE(runUntil([&] { return position() == 122; }));
    settle();

    cached = test::waitFor(cache->read(kChat));
    ASSERT_TRUE(cached);
    // 50 messages plus the new one make 51; the edit changes a message in place and adds none.
    EXPECT_EQ(cached->messages.size(), 51);
    EXPECT_EQ(cached->messages.last().id, added);
    EXPECT_EQ(cached->sequence, 122);
    const auto copy = std::find_if(cached->messages.cbegin(), cached->messages.cend(),
                                   [&](const Message &m) { return m.id == edited; });
    ASSERT_NE(copy, cached->messages.cend());
    EXPECT_EQ(copy->content.display(), QStringLiteral("правка"));
    EXPECT_EQ(copy->revision, 2);
}

TEST_F(TimelineHistory, FreshArrivalsAreTakenOnceAndOwnCopiesHaveNoVisibleSequence)
{
    connectRealtime();
    makeStore();
    TimelineStoreProbe::holdLocalCopy(
        *store, Message::pending(std::nullopt, kChat, QStringLiteral("local-1"), clock.now(),
                                 std::nullopt, std::nullopt, kOwn, QStringLiteral("привет")));
    // An own unsent copy has no sequence from the server, so with nothing else held the result is
    // 0.
    EXPECT_EQ(store->lastVisibleSequence(), 0);
    EXPECT_FALSE(store->takeFreshArrival(QStringLiteral("local-1"))) << "pending: not fresh";

    messages.addTexts(kChat, kOther, 3);
    test::waitFor(store->load());
    EXPECT_EQ(store->lastVisibleSequence(), 3);
    const QString first = serverIdAt(1);
    // Taking an arrival uses it up, so the second call returns false until rearmFirstShowings()
    // makes held messages fresh again.
    EXPECT_TRUE(store->takeFreshArrival(first));
    EXPECT_FALSE(store->takeFreshArrival(first));
    store->rearmFirstShowings();
    EXPECT_TRUE(store->takeFreshArrival(first));
    EXPECT_EQ(store->senderNameOf(kOther), QStringLiteral("Борис"));
    EXPECT_FALSE(store->senderNameOf(QStringLiteral("nobody")));
}

TEST_F(TimelineHistory, EveryMessageIsHeldOnceThroughTheCacheOlderPagesARefreshAndLiveMessages)
{
    // What a person does on a long chat: it opens from the cache while the newest page loads,
    // older pages come in while scrolling up, the newest page is read again, messages arrive
    // live, and the view goes back to the newest message.
    messages.addTexts(kChat, kOther, 200);
    attachCache();
    rememberWindow(151, 190);
    connectRealtime();
    makeStore();
    QStringList problems;
    // The check runs at every change, not only at the end, so a duplicate or a wrong order that a
    // later step would repair is still recorded.
    QObject::connect(store.get(), &TimelineStore::changed, [&] {
        const QList<Message> &held = store->messages();
        QSet<QString> seen;
        for (qsizetype i = 0; i < held.size(); ++i) {
            if (seen.contains(held[i].id))
                problems << QStringLiteral("twice: ") + held[i].id;
            seen.insert(held[i].id);
            // Only a strictly smaller key is a problem; neighbours with equal keys pass.
            if (i > 0 && TimelineOrderKey::of(held[i]) < TimelineOrderKey::of(held[i - 1]))
                problems << QStringLiteral("out of order: ") + held[i].id;
        }
    });

    Pending<> hydrating(store->hydrate());
    Pending<> loading(store->load());
    ASSERT_TRUE(hydrating.waitDone());
    (void)store->messages();
    ASSERT_TRUE(loading.waitDone());
    messages.addText(kChat, kOther, QStringLiteral("пока листали"));
    // The older page is left pending while the next message is added, so a live event and a page
    // can meet in the store.
    Pending<> older(store->loadOlder());
    messages.addText(kChat, kOther, QStringLiteral("во время страницы"));
    ASSERT_TRUE(older.waitDone());
    // This refresh must keep the cursor at 101. Had it moved to the start of the newest page, the
    // following loadOlder() would mostly read held messages again and would not reach 51.
    test::waitFor(store->load());
    test::waitFor(store->loadOlder());
    const QString last = messages.addText(kChat, kOther, QStringLiteral("последнее")).id;
    // 200 messages and the three added during the test give 203.
    ASSERT_TRUE(runUntil([&] { return position() == 203; }));
    settle();

    EXPECT_EQ(problems, QStringList());
    // The newest page starts at 151 and two older pages of 50 reach back to 101 and then 51.
    EXPECT_EQ(heldIds(), serverIds(51));
    EXPECT_EQ(store->messages().last().id, last);
    expectModelMirrorsStore();
}
