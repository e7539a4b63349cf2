// The recovery cycle of the gazebo store: triggers, pages checked for scope, order and
// boundary, resets, jittered retries, failures routed to the person and forced exits.

#include "gazebo_store_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// These tests write the feed's replies by hand. event() and page() build a reply, answerSync()
// puts it in front of the fake server's own feed, recoverNow() triggers a recovery and lets it
// run, and advanceToRetry() moves the fake clock to the pending retry. Once the planned answers
// are used up the server replies from its state again, which is how a test reaches its successful
// end.
class GazeboStoreRecovery : public GazeboStoreFixture {
protected:
    // Each call makes a new gazebo, so an event applied by mistake shows up as an extra title. The
    // event id comes from the sequence: two events with sequence 8 are both page-8, so if a
    // refused page marked its ids as seen, later ones would be skipped.
    Json event(qint64 sequence, const QString &title = QStringLiteral("Событие"))
    {
        return state.listEvent("gazebo.list_item.upserted",
                               Json{{"gazebo", FakeGazebosState::gazebo(state.newId(), title, 50)}},
                               sequence, QStringLiteral("page-%1").arg(sequence));
    }
    // The boundary is passed separately from the events, so a page can claim a position its events
    // do not reach. The cursor follows from it: sequence 7 gives gz:7.
    static Json page(const QList<Json> &events, qint64 sequence, bool hasMore = false)
    {
        Json list = Json::array();
        for (const Json &e : events)
            list.push_back(e);
        return Json{{"schemaVersion", 1},  {"resetRequired", false},
                    {"events", list},      {"nextCursor", toStd(QStringLiteral("gz:%1").arg(sequence))},
                    {"hasMore", hasMore},  {"sequence", sequence},
                    {"retentionWindowSeconds", 60}};
    }
    // Each call queues the answer to one sync request, and queued answers are used in order. The
    // error variant below works alike, so three calls make three requests fail in a row.
    void answerSync(const Json &body) { server.respondNext("/v1/gazebos/sync", FakeResponse::json(body)); }
    void answerSyncError(int status, const char *code, const char *message)
    {
        server.respondNext("/v1/gazebos/sync",
                           FakeResponse::errorJson(status, Json{{"code", code}, {"message", message}}));
    }
    // settle() does not move the clock, so after a failure the store is still waiting for its
    // retry when this returns.
    void recoverNow()
    {
        store->sessionRenewed();
        settle();
    }
    void advanceToRetry()
    {
        // The assertion leaves only this helper and not the test that called it. It keeps back()
        // from being called on an empty list.
        ASSERT_FALSE(delays.empty());
        h.clock.advance(std::chrono::milliseconds(delays.back()));
        settle();
    }
};

TEST_F(GazeboStoreRecovery, FiveRetriesWithDoublingJitteredDelaysThenItStaysDegraded)
{
    liveAt(1);
    // Six failures cover the first attempt and its five retries.
    server.failNext("/v1/gazebos/sync", 503, QStringLiteral("gazebos_unavailable"), 6);
    recoverNow();
    EXPECT_EQ(store->error(), "Не удалось выполнить запрос");
    EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    EXPECT_TRUE(reportedLine("event=recovery outcome=failed operation=sync failure=unexpected "
                             "type=GazebosApiException code=gazebos_unavailable"));
    for (int retry = 0; retry < 5; ++retry) {
        // The timer is set for exactly the drawn delay, never above its cap.
        EXPECT_EQ(untilNextTimer(), std::chrono::milliseconds(delays.back()));
        // Each pass starts from one failure and runs into the next, which draws a delay under a
        // doubled cap. The sixth failure draws none, so caps ends with five entries.
        EXPECT_LE(delays.back(), caps.back());
        advanceToRetry();
    }
    EXPECT_EQ(caps, (std::vector<qint64>{500, 1000, 2000, 4000, 8000}));
    EXPECT_EQ(recovery(), GazeboRecoveryState::degraded);
    // The 1 is the sync that liveAt() made while bringing the store live.
    EXPECT_EQ(requests("/v1/gazebos/sync"), 1 + 6);
    // The largest cap is 8000 ms, so a retry still pending would be due within 8 s.
    EXPECT_GT(untilNextTimer(), 8s); // only the connection's own timers are left

    // The next trigger starts afresh and succeeds.
    recoverNow();
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_FALSE(store->error());
    // The elapsed time can vary, so only the text before and after it is compared.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.startsWith("event=recovery outcome=live elapsedMs=") && line.endsWith("from=syncing");
    }));
}

TEST_F(GazeboStoreRecovery, RequestsDuringACatchUpRunOneMoreRecoveryAfterIt)
{
    liveAt(1);
    const int syncs = requests("/v1/gazebos/sync");
    server.hold("/v1/gazebos/sync");
    store->sessionRenewed();
    // The first recovery must be waiting at the server before the other triggers arrive, or they
    // would not fall into a running catch-up.
    ASSERT_TRUE(server.waitForHeld(1));
    // Three different triggers follow: the session, the app coming back, and the server's own
    // request. None may start a second recovery beside the held one.
    store->sessionRenewed();
    h.lifecycle.setState(AppLifecycleState::Resumed);
    deliver(Json{{"type", "sync.required"}});
    // One presence request belongs to liveAt() and one to the held recovery.
    EXPECT_EQ(requests("/v1/gazebos/presence"), 2); // nothing new started
    server.release();
    settle();
    // The held sync and a single one after it. The three triggers are remembered as one wish, not
    // as a queue of three.
    EXPECT_EQ(requests("/v1/gazebos/sync"), syncs + 2);
    EXPECT_TRUE(reportedLine("Gazebo recovery requested: pending wakeup"));
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
}

TEST_F(GazeboStoreRecovery, PagesMustKeepScopeOrderAndBoundary)
{
    liveAt(4);
    // The store stands at 4. The events run 5, 6, 7 without a gap and the page's boundary equals
    // the last of them, which is what an acceptable page looks like.
    answerSync(page({event(5, "Пятая"), event(6), event(7)}, 7));
    recoverNow();
    EXPECT_TRUE(titles().contains("Пятая"));
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_EQ(cached()->sequence, 7);
    EXPECT_EQ(cached()->cursor, "gz:7");

    struct Case {
        const char *name;
        Json body;
        const char *error;
    };
    // The copy differs from a valid event only in its workspace.
    Json foreign = event(8);
    foreign["scope"]["workspaceId"] = "w9";
    Json untyped = event(8);
    untyped.erase("type");
    // The store now stands at 7. The first page jumps from 8 to 10; the second is gapless but ends
    // at 9 while claiming 10. An event without a type is reported as a break of order, not with an
    // error of its own.
    const Case cases[] = {
        {"hole", page({event(8), event(10)}, 10), "Сервер нарушил порядок событий"},
        {"boundary", page({event(8), event(9)}, 10), "Сервер нарушил границу восстановления"},
        {"scope", page({foreign}, 8), "Сервер нарушил область событий"},
        {"no type", page({untyped}, 8), "Сервер нарушил порядок событий"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answerSync(c.body);
        const QStringList before = titles();
        // The store may still be waiting for the retry of the case before. A trigger starts a
        // recovery at once without waiting for that timer.
        recoverNow();
        EXPECT_EQ(store->error(), c.error);
        EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
        // A page is taken whole or not at all: the first case also holds a well-placed event 8,
        // and it must not appear. Since the position stays 7, each case can start at 8 again.
        EXPECT_EQ(titles(), before);
        EXPECT_EQ(cached()->sequence, 7);
    }
}

TEST_F(GazeboStoreRecovery, WithoutACursorTheFeedStartsAtOneOrAnEmptyPageAtZero)
{
    // With no earlier position the first event has to be number 1, so a feed that starts at 2 has
    // lost something.
    answerSync(page({event(2)}, 2));
    load();
    EXPECT_EQ(store->error(), "Сервер нарушил порядок событий");
    // An empty page without a starting position can only stand at 0. Claiming 3 would hide three
    // events that were not delivered.
    answerSync(page({}, 3));
    load();
    EXPECT_EQ(store->error(), "Сервер нарушил границу восстановления");
    // No answer is planned any more, so the fake server's own empty feed at 0 is accepted.
    load();
    EXPECT_FALSE(store->error());
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
}

TEST_F(GazeboStoreRecovery, ManyPagesAreFollowedToTheEnd)
{
    for (int i = 1; i <= 5; ++i)
        upsert(QStringLiteral("G%1").arg(i), i);
    // Five events in pages of two come as 1 and 2, 3 and 4, then 5, which makes three requests.
    state.pageSize = 2;
    store->useCache(cache);
    load();
    EXPECT_EQ(requests("/v1/gazebos/sync"), 3);
    EXPECT_EQ(ids().size(), 5);
    EXPECT_EQ(cached()->cursor, "gz:5");
    EXPECT_EQ(cached()->seenEventIds.size(), 5);
}

TEST_F(GazeboStoreRecovery, AResetPageReloadsAdoptsItsBoundaryAndDrainsTheBuffer)
{
    liveAt(1);
    const QString gone = ids().at(0);
    // The gazebo goes from the server's list without a feed event, so only a reload of the list
    // can reveal that it is gone.
    state.gazebos.remove(gone);
    const QString stays = seed(QStringLiteral("Остаётся"), 3);
    server.hold("/v1/gazebos/sync");
    store->sessionRenewed();
    ASSERT_TRUE(server.waitForHeld(1));
    // This event arrives during the catch-up and has to be buffered. Its gazebo is not in the
    // server's list, so its title at the end can come from nowhere but the buffer.
    deliver(state.listEvent("gazebo.list_item.upserted",
                            Json{{"gazebo", FakeGazebosState::gazebo(state.newId(), "После", 9)}}, 2,
                            "after"));
    // Set before release(), so that the held request is the one answered with the reset.
    state.resetNext = QStringLiteral("stream_reset");
    server.release();
    settle();
    EXPECT_TRUE(reportedLine("event=recovery_reset outcome=required reason=stream_reset"));
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_EQ(titles(), (QStringList{"Остаётся", "После"}));
    // The gazebo the reload no longer had left, after the reloaded list was in the cache.
    EXPECT_EQ(exits, QStringList{gone});
    EXPECT_FALSE(cachedAtExit.value(0).contains(gone));
    EXPECT_TRUE(cachedAtExit.value(0).contains(stays));
    const auto stored = cached();
    // The stored position is the boundary of the reset page. The buffered event 2 changed the list
    // without moving it, so the next catch-up asks from gz:1.
    EXPECT_EQ(stored->cursor, "gz:1");
    EXPECT_EQ(stored->sequence, 1);
}

TEST_F(GazeboStoreRecovery, InvalidCursorsResetAtMostTwicePerCycle)
{
    liveAt(1);
    const int lists = requests("/v1/gazebos");
    // Once: the list is reloaded and the whole feed replayed.
    answerSyncError(400, "invalid_cursor", "Курсор устарел");
    recoverNow();
    // The rejected cursor is dropped, not tried again: one list request, then a sync without a
    // cursor.
    EXPECT_EQ(requests("/v1/gazebos"), lists + 1);
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_FALSE(server.lastRequest("/v1/gazebos/sync")->queryValue("cursor"));

    // Three times in one cycle: the third fails with the server's text.
    for (int i = 0; i < 3; ++i)
        answerSyncError(400, "invalid_cursor", "Курсор устарел");
    recoverNow();
    // One reload comes from the part above and two from this cycle. The third invalid cursor is
    // not followed by another reload.
    EXPECT_EQ(requests("/v1/gazebos"), lists + 3);
    EXPECT_EQ(store->error(), "Курсор устарел");
    EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    EXPECT_TRUE(reportedLine("event=recovery outcome=failed operation=invalid cursor reset "
                             "failure=unexpected type=GazebosApiException code=invalid_cursor"));

    // Two invalid cursors, then a reset page: three resets in the cycle.
    advanceToRetry();
    answerSyncError(400, "invalid_cursor", "Курсор устарел");
    answerSyncError(400, "invalid_cursor", "Курсор устарел");
    // Both kinds of reset count against the same limit. The two invalid cursors use it up, so the
    // reset page fails with its own code, repeated_reset_required, instead of reloading forever.
    state.resetNext = QStringLiteral("retention_exceeded");
    recoverNow();
    EXPECT_EQ(store->error(), "Не удалось восстановить список звонков");
    EXPECT_TRUE(reportedLine("event=recovery outcome=failed operation=sync failure=unexpected "
                             "type=GazebosApiException code=repeated_reset_required"));
}

TEST_F(GazeboStoreRecovery, AFailedResetAfterAnInvalidCursorIsAFailureOfTheRecovery)
{
    liveAt(1);
    // Not started by a load: the failure used to reach no one and leave the store stuck.
    answerSyncError(400, "invalid_cursor", "Курсор устарел");
    // The sync error starts the reset, and the list which that reset asks for is the request that
    // fails here.
    server.failNext("/v1/gazebos", 503, QStringLiteral("gazebos_unavailable"));
    recoverNow();
    EXPECT_EQ(store->error(), "Не удалось выполнить запрос");
    EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    EXPECT_TRUE(reportedLine("event=recovery outcome=failed operation=invalid cursor reset "
                             "failure=unexpected type=GazebosApiException code=gazebos_unavailable"));
    advanceToRetry();
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_FALSE(store->error());

    // A lost session there takes the session path.
    answerSyncError(400, "invalid_cursor", "Курсор устарел");
    server.failNext("/v1/gazebos", 401);
    recoverNow();
    EXPECT_EQ(store->error(), "Сессия истекла");
    EXPECT_EQ(revalidations, 1);
    EXPECT_EQ(recovery(), GazeboRecoveryState::degraded);

    // Started by a load, the load takes the failure as its own.
    answerSyncError(400, "invalid_cursor", "Курсор устарел");
    // The two list answers are used in order: the load's own list succeeds with no gazebos, and
    // the reload after the invalid cursor gets the 503. That explains the two requests counted
    // below.
    server.respondNext("/v1/gazebos", FakeResponse::json(Json{{"gazebos", Json::array()}}));
    server.failNext("/v1/gazebos", 503, QStringLiteral("gazebos_unavailable"));
    const int lists = requests("/v1/gazebos");
    load();
    EXPECT_EQ(requests("/v1/gazebos"), lists + 2);
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    // The same failure is reported here as the snapshot operation and not as the cursor reset,
    // because the load takes it over.
    EXPECT_TRUE(reportedLine("event=recovery outcome=failed operation=snapshot failure=unexpected "
                             "type=GazebosApiException code=gazebos_unavailable"));
}

TEST_F(GazeboStoreRecovery, AnOverflowResetThatFailsIsRetriedAndASecondOverflowDegrades)
{
    liveAt(1);
    // The catch-up fails, and while the store waits to retry its buffer overflows.
    server.failNext("/v1/gazebos/sync", 503, QStringLiteral("gazebos_unavailable"));
    recoverNow();
    ASSERT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    // The ids differ so that no event is dropped as a duplicate, and the sequences start at 100,
    // far from the store's position 1. The payloads are empty, since what counts is how many
    // events the buffer has to take.
    for (int i = 0; i < 257; ++i)
        deliver(state.listEvent("gazebo.list_item.upserted", Json::object(), 100 + i,
                                QStringLiteral("o%1").arg(i)));

    // The retry runs the overflow reset directly; its failed list used to leave the store as
    // it was, without error or retry.
    server.failNext("/v1/gazebos", 503, QStringLiteral("gazebos_unavailable"));
    // The counts taken here show which way the retry goes: one more list request and no sync.
    const int lists = requests("/v1/gazebos");
    const int syncs = requests("/v1/gazebos/sync");
    advanceToRetry();
    EXPECT_EQ(requests("/v1/gazebos"), lists + 1);
    EXPECT_EQ(requests("/v1/gazebos/sync"), syncs);
    EXPECT_EQ(store->error(), "Не удалось выполнить запрос");
    EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    EXPECT_TRUE(reportedLine("event=recovery outcome=failed operation=overflow reset "
                             "failure=unexpected type=GazebosApiException code=gazebos_unavailable"));

    // The next retry reloads; a second overflow during that reload ends it degraded, with a
    // retry that resets again.
    server.hold("/v1/gazebos");
    // advanceToRetry() would also settle. The second burst has to arrive while the list request is
    // held, so the clock is moved directly.
    h.clock.advance(std::chrono::milliseconds(delays.back()));
    ASSERT_TRUE(server.waitForHeld(1));
    for (int i = 0; i < 257; ++i)
        deliver(state.listEvent("gazebo.list_item.upserted", Json::object(), 500 + i,
                                QStringLiteral("p%1").arg(i)));
    server.release();
    settle();
    EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    advanceToRetry();
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    // Three list requests since the count was taken: the failed one, the one held during the
    // second burst, and the one of the last retry.
    EXPECT_EQ(requests("/v1/gazebos"), lists + 3);
}

TEST_F(GazeboStoreRecovery, AFailedPageWriteUndoesThePageButNotItsExits)
{
    liveAt(1);
    const QString first = ids().at(0);
    // The page will hold two events after position 1: the new gazebo as 2 and the removal of the
    // first as 3.
    upsert("Новая", 2);
    state.remove(first);
    // The trigger refuses updates of gazebo_recovery and leaves the gazebos table alone. One
    // refused statement must still undo all that the page wrote.
    test::waitFor(database->database()->run([](SqliteConnection &c) {
        c.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON gazebo_recovery "
               "BEGIN SELECT RAISE(ABORT, 'no'); END;");
    }));
    recoverNow();
    // The exit is announced although the page is undone, so the gazebo is back in the list after
    // its exit was reported.
    EXPECT_EQ(exits, QStringList{first});
    EXPECT_EQ(ids(), QStringList{first}); // the page's changes are undone
    EXPECT_EQ(store->error(), "Не удалось выполнить запрос");
    EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    EXPECT_EQ(cached()->sequence, 1);

    // The trigger has to be dropped on the connection that owns it. The retry then reads events 2
    // and 3 again from position 1.
    test::waitFor(database->database()->run([](SqliteConnection &c) { c.exec("DROP TRIGGER refuse"); }));
    advanceToRetry();
    EXPECT_EQ(titles(), QStringList{"Новая"});
    EXPECT_EQ(cached()->sequence, 3);
}

TEST_F(GazeboStoreRecovery, ALostSessionStopsTheRecoveryWithoutRetry)
{
    liveAt(1);
    server.failNext("/v1/gazebos/sync", 401);
    recoverNow();
    EXPECT_EQ(revalidations, 1);
    EXPECT_EQ(store->error(), "Сессия истекла");
    EXPECT_EQ(recovery(), GazeboRecoveryState::degraded);
    // No retry is pending: the largest retry cap is 8 s.
    EXPECT_GT(untilNextTimer(), 8s);
    EXPECT_TRUE(reportedLine("event=recovery outcome=stopped operation=sync code=invalid_session"));
    // Also when the presence snapshot is the one refused.
    server.failNext("/v1/gazebos/presence", 401);
    recoverNow();
    // The planned refusal was for presence and no sync failure was queued, so the second request
    // for revalidation comes from the presence answer.
    EXPECT_EQ(revalidations, 2);

    // Without a token nothing is asked for.
    token.reset();
    const int syncs = requests("/v1/gazebos/sync");
    recoverNow();
    EXPECT_EQ(requests("/v1/gazebos/sync"), syncs);
}

TEST_F(GazeboStoreRecovery, TheConnectionBecomingReadyOrTheServerAskingStartsARecovery)
{
    liveAt(1);
    int anything = 0;
    // The subscription names a session for which no update is sent, so the counter moves only for
    // signals that go to all subscribers.
    store->recordingSummaryUpdates("g", "s", store.get(), [&] { ++anything; });
    const int syncs = requests("/v1/gazebos/sync");
    h.socket().closeFromServer(1000);
    drain();
    EXPECT_NE(h.status(), RealtimeStatus::Ready);
    // One second is enough for the connection's reconnect timer. The new socket is not ready until
    // the server says so, hence the explicit ready message.
    h.clock.advance(1s);
    drain();
    h.serverSendsReady();
    ASSERT_EQ(h.status(), RealtimeStatus::Ready);
    // Checked before settle(): subscribers hear of the restored connection at once and do not wait
    // for the catch-up.
    EXPECT_EQ(anything, 1);
    settle();
    EXPECT_TRUE(reportedLine("Gazebo recovery requested: realtime ready"));
    EXPECT_EQ(requests("/v1/gazebos/sync"), syncs + 1);

    deliver(Json{{"type", "sync.required"}});
    // The state is already syncing when the message has been delivered, before any reply has been
    // handled.
    EXPECT_EQ(recovery(), GazeboRecoveryState::syncing);
    settle();
    EXPECT_EQ(requests("/v1/gazebos/sync"), syncs + 2);
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
}

} // namespace
