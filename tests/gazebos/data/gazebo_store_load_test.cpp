// The gazebo store's load, cache (attach, hydrate, write-through), commands, recording
// queries and clear.

#include "gazebo_store_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// The suite adds nothing to the fixture. Its tests check the store from three sides: its own
// getters, the SQLite cache read back through cached(), and the requests the fake server recorded.
// A cache is attached only where a test calls useCache(), so tests without that call run on memory
// alone.
class GazeboStoreLoad : public GazeboStoreFixture {};

TEST_F(GazeboStoreLoad, LoadKeepsPersistentGazebosSortedAndGoesLive)
{
    // Both gazebos share position 2 and the second title is seeded first, so neither position nor
    // seeding order explains the expected {a, b}: the titles decide.
    const QString b = seed(QStringLiteral("бета"), 2);
    const QString a = seed(QStringLiteral("Альфа"), 2);
    // The two gazebos to be filtered out have position 0. If either got through, it would come
    // before a and b in ids() and break the comparison.
    seed(QStringLiteral("Мгновенная"), 0, QStringLiteral("instant"));
    const QString odd = seed(QStringLiteral("Странная"), 0, QStringLiteral("teleport"));
    store->useCache(cache);

    // The task is kept instead of awaited so that the state in mid-load can be read. Loading has
    // to be visible as soon as load() returns; waiting here would show only the end state.
    auto running = store->load();
    EXPECT_TRUE(store->isLoading());
    EXPECT_EQ(recovery(), GazeboRecoveryState::loadingSnapshot);
    // The load's own task ends first, then settle() lets the work behind it finish. The live state
    // and the stored feed position are checked after both.
    test::waitFor(std::move(running));
    settle();

    EXPECT_FALSE(store->isLoading());
    EXPECT_TRUE(store->isLoaded());
    EXPECT_FALSE(store->error());
    EXPECT_EQ(ids(), (QStringList{a, b}));
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_TRUE(reportedLine(QStringLiteral("ignored Gazebo %1 with unknown kind").arg(odd)));
    // The list, then the feed position of the catch-up, are in the cache.
    const auto stored = cached();
    // The lines below dereference the optional, so an empty one has to end the test here.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->gazebos.size(), 2);
    EXPECT_EQ(stored->cursor, "gz:0");
    // seed() fills the server's list without a feed event, so the catch-up ends at gz:0 with
    // sequence 0. This zero is a stored position, which is different from having none.
    EXPECT_EQ(stored->sequence, 0);
    EXPECT_EQ(requests("/v1/gazebos/presence"), 1);
    // The whole query string is compared, so a cursor parameter beside the limit would fail here:
    // the first catch-up has no position to send.
    EXPECT_EQ(server.lastRequest("/v1/gazebos/sync")->rawQuery, "limit=100");

    // A list whose gazebo no longer shows announces its exit once it is in the cache.
    state.gazebos.remove(a);
    // The second load gets a list without a. cachedAtExit holds what the cache contained at the
    // moment of the exit, so {b} proves that the write came before the announcement.
    load();
    EXPECT_EQ(exits, QStringList{a});
    EXPECT_EQ(cachedAtExit.value(0), QStringList{b});
    EXPECT_EQ(ids(), QStringList{b});
}

TEST_F(GazeboStoreLoad, WithoutASessionLoadChangesNothingAndCommandsSayTheSessionExpired)
{
    token.reset();
    // Without a token load() ends normally and leaves the state at idle. It neither throws nor
    // sets a retry.
    test::waitFor(store->load());
    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->isLoaded());
    EXPECT_EQ(recovery(), GazeboRecoveryState::idle);
    EXPECT_EQ(server.requests().size(), 0);
    // Commands return an optional error text, so a lost session comes back as a value. The
    // recording queries below return data and have no place for such a text, so they throw.
    EXPECT_EQ(test::waitFor(store->create(Json::object())), "Сессия истекла");
    EXPECT_EQ(test::waitFor(store->deleteGazebo("g", "c")), "Сессия истекла");
    EXPECT_THROW(test::waitFor(store->recordingSessions("g", std::nullopt)),
                 GazebosSessionInvalidException);
    EXPECT_THROW(test::waitFor(store->recordingSummary("g", "s")), GazebosSessionInvalidException);
}

TEST_F(GazeboStoreLoad, AFailedLoadShowsTheErrorAndRetriesOrStopsForALostSession)
{
    seed(QStringLiteral("A"), 1);
    server.respondNext(QStringLiteral("/v1/gazebos"),
                       FakeResponse::errorJson(503, Json{{"code", "gazebos_unavailable"},
                                                         {"message", "Сервис недоступен"}})
                           .withHeader("Retry-After", "7"));
    // The planned answer serves one request. The retry further down therefore reaches the real
    // list and can succeed.
    load();
    EXPECT_EQ(store->error(), "Сервис недоступен. Повторите через 7 с.");
    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->isLoaded());
    EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    // caps holds the upper bound given for each draw and delays the value drawn. Retry-After: 7
    // shapes the message alone: the automatic retry is due after delays.at(0), drawn under a cap
    // of 500 ms, not after 7 seconds.
    EXPECT_EQ(caps, std::vector<qint64>{500});
    EXPECT_EQ(untilNextTimer(), std::chrono::milliseconds(delays.at(0)));
    EXPECT_TRUE(reportedLine("event=recovery outcome=failed operation=snapshot failure=unexpected "
                             "type=GazebosApiException code=gazebos_unavailable"));

    // The retry loads again (the store was never loaded) and succeeds.
    h.clock.advance(std::chrono::milliseconds(delays.at(0)));
    settle();
    EXPECT_TRUE(store->isLoaded());
    EXPECT_FALSE(store->error());
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);

    // A refused session asks the sign-in owner and waits for it: no retry.
    server.failNext(QStringLiteral("/v1/gazebos"), 401);
    load();
    EXPECT_EQ(revalidations, 1);
    EXPECT_EQ(store->error(), "Сессия истекла");
    EXPECT_EQ(recovery(), GazeboRecoveryState::degraded);
    // Other timers may still be running, so the check is that nothing is due within 1 s; a first
    // retry would be due within its 500 ms cap. The && keeps an empty deadline from being
    // dereferenced.
    EXPECT_FALSE(h.clock.nextDeadline() && *h.clock.nextDeadline() - h.clock.now() < 1s);
    EXPECT_TRUE(reportedLine("event=recovery outcome=stopped operation=snapshot code=invalid_session"));
}

TEST_F(GazeboStoreLoad, AFailedSnapshotWriteUnloadsTheStoreAndFailsTheLoad)
{
    seed(QStringLiteral("A"), 1);
    store->useCache(cache);
    // A TEMP trigger exists only on the connection that created it, so it must be made through the
    // same database object the cache uses. It fires for each inserted row, which is why one gazebo
    // is seeded.
    test::waitFor(database->database()->run([](SqliteConnection &c) {
        c.exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON gazebos BEGIN SELECT RAISE(ABORT, 'no'); END;");
    }));
    load();
    // The server did answer with a list, but a list that could not be stored does not count as
    // loaded. The failure then takes the same retry path as a failed request, with a general text
    // instead of SQLite's.
    EXPECT_FALSE(store->isLoaded());
    EXPECT_EQ(store->error(), "Не удалось выполнить запрос");
    EXPECT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    EXPECT_TRUE(reportedLine("event=cache_write outcome=failed type=SqliteException"));
}

TEST_F(GazeboStoreLoad, HydrateFillsOnlyAnEmptyStoreAndNeedsBothCursorAndSequence)
{
    const Gazebo cachedGazebo = Gazebo::fromJson(FakeGazebosState::gazebo(state.newId(), "Кэш", 1));
    // The change names a gazebo and a seen event id but no cursor or sequence, which gives the
    // cache contents without a feed position.
    test::waitFor(cache->apply({.upserted = {cachedGazebo}, .eventIds = {"e1"}}));
    store->useCache(cache);
    test::waitFor(store->hydrate());
    EXPECT_TRUE(store->isLoaded());
    EXPECT_EQ(titles(), QStringList{"Кэш"});
    // Hydrating shows the cached list and marks the store loaded, but starts no catch-up. That
    // waits for a trigger such as sessionRenewed() below.
    EXPECT_EQ(recovery(), GazeboRecoveryState::idle);

    // Without a stored cursor the event ids are forgotten: the catch-up from the start of the
    // feed applies the same event again.
    const Json again = state.listEvent("gazebo.list_item.upserted",
                                       Json{{"gazebo", FakeGazebosState::gazebo(cachedGazebo.id, "Новое", 1)}},
                                       1, "e1");
    // The event reuses the id e1 that the cache already marked as seen. Were that id still
    // remembered, the event would be skipped as a duplicate and the title would stay as cached.
    state.feed.append(again);
    store->sessionRenewed();
    settle();
    EXPECT_FALSE(server.lastRequest("/v1/gazebos/sync")->queryValue("cursor"));
    EXPECT_EQ(titles(), QStringList{"Новое"});

    // A store that holds gazebos is not hydrated again.
    test::waitFor(cache->replaceSnapshot({}, {}, "gz:0", 0, true));
    // The cache now holds an empty list with a valid position, so a hydrate that took effect would
    // leave no titles.
    test::waitFor(store->hydrate());
    EXPECT_EQ(titles(), QStringList{"Новое"});
}

TEST_F(GazeboStoreLoad, HydrateWithAPositionResumesTheFeedFromIt)
{
    const Gazebo held = Gazebo::fromJson(FakeGazebosState::gazebo(state.newId(), "A", 1));
    state.seed(held.toJson());
    upsert("B", 2);                      // sequence 1: already in the cache
    const Json second = upsert("C", 3);  // sequence 2: not yet
    // The cached list lacks B although its position is past B's event. The result {A, C} therefore
    // shows that event 1 was left alone and event 2 was applied.
    test::waitFor(cache->replaceSnapshot({held}, {"gze-1"}, "gz:1", 1, true));
    store->useCache(cache);
    test::waitFor(store->hydrate());
    EXPECT_EQ(titles(), QStringList{"A"});

    // The first recovery asks for the feed after the stored cursor only.
    store->sessionRenewed();
    settle();
    EXPECT_EQ(server.lastRequest("/v1/gazebos/sync")->queryValue("cursor"), "gz:1");
    EXPECT_EQ(titles(), (QStringList{"A", "C"}));
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_EQ(cached()->sequence, 2);
    EXPECT_TRUE(cached()->seenEventIds.contains("gze-2"));
    Q_UNUSED(second);
}

TEST_F(GazeboStoreLoad, AttachingTheSameAccountWritesTheHeldGazebosAnotherAccountClears)
{
    seed(QStringLiteral("A"), 1);
    load(); // no cache attached: nothing written
    EXPECT_FALSE(cached());

    store->useCache(cache);
    // The attach is not awaited, so settle() gives the write time to finish before the cache is
    // read.
    settle();
    auto stored = cached();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->gazebos.size(), 1);
    EXPECT_EQ(stored->cursor, "gz:0"); // the position the store holds, as the boundary

    test::waitFor(database->registerAccount("w1", "u2"));
    // The second cache uses the same database under the key of the account just registered, w1 and
    // u2. Gazebos held for one account must not be written under another, hence the clear and the
    // fresh load.
    auto other = std::make_shared<GazeboCache>(database->database(), "w1:u2", h.clock);
    const int listsBefore = requests("/v1/gazebos");
    store->useCache(other);
    EXPECT_TRUE(store->gazebos().isEmpty()); // cleared at once, then loaded again
    settle();
    EXPECT_EQ(requests("/v1/gazebos"), listsBefore + 1);
    EXPECT_EQ(test::waitFor(other->read())->gazebos.size(), 1);

    // A store that was neither loading nor loaded is only cleared.
    store->clear();
    store->useCache(cache);
    settle();
    EXPECT_EQ(requests("/v1/gazebos"), listsBefore + 1);
}

TEST_F(GazeboStoreLoad, CommandsStoreWhatTheServerAnswersAndSayWhatFailed)
{
    store->useCache(cache);
    load();
    EXPECT_EQ(test::waitFor(store->create(Json{{"title", "Новая"}, {"position", 1},
                                                {"commandId", "c1"}})),
              std::nullopt);
    ASSERT_EQ(titles(), QStringList{"Новая"});
    const QString id = ids().at(0);
    // The list changes by the time the command returns, but the cache is read only after settle(),
    // since the write may still be under way.
    settle();
    EXPECT_EQ(cached()->gazebos.size(), 1);

    EXPECT_EQ(test::waitFor(store->update(id, Json{{"title", "Другая"}, {"commandId", "c2"}})),
              std::nullopt);
    EXPECT_EQ(titles(), QStringList{"Другая"});
    // The command id c2 was used above with another title, so the server answers with a conflict
    // and the store gives it a text of its own.
    EXPECT_EQ(test::waitFor(store->update(id, Json{{"title", "Третья"}, {"commandId", "c2"}})),
              "Команда уже использована с другими данными. Измените данные и повторите.");

    // A reply of another kind succeeds and is not listed.
    Json instant = FakeGazebosState::gazebo(state.newId(), "Мгновенная", 1, "instant");
    server.respondNext("/v1/gazebos", FakeResponse::json(Json{{"gazebo", instant}}, 201));
    EXPECT_EQ(test::waitFor(store->create(Json{{"title", "x"}})), std::nullopt);
    EXPECT_EQ(ids(), QStringList{id});

    server.respondNext("/v1/gazebos/:id",
                       FakeResponse::errorJson(429, Json{{"code", "rate_limited"}, {"message", "Слишком часто"}})
                           .withHeader("Retry-After", "3"));
    EXPECT_EQ(test::waitFor(store->update(id, Json{{"commandId", "c3"}})),
              "Слишком часто. Повторите через 3 с.");
    server.failNext("/v1/gazebos/:id", 401);
    EXPECT_EQ(test::waitFor(store->update(id, Json{{"commandId", "c4"}})), "Сессия истекла");
    EXPECT_EQ(revalidations, 1);

    // A delete takes the gazebo away without announcing an exit (the list event does).
    store->markLocalParticipantJoined(id, "u1", QStringLiteral("Я"));
    // The local join leaves one activity entry, so the empty list after the delete shows that the
    // activity goes together with the gazebo.
    EXPECT_EQ(store->activityFor(id).size(), 1);
    EXPECT_EQ(test::waitFor(store->deleteGazebo(id, "c5")), std::nullopt);
    EXPECT_TRUE(store->gazebos().isEmpty());
    EXPECT_TRUE(store->activityFor(id).isEmpty());
    EXPECT_TRUE(exits.isEmpty());
    settle();
    EXPECT_TRUE(cached()->gazebos.isEmpty());
    EXPECT_EQ(server.lastRequest("/v1/gazebos/:id", "DELETE")->jsonBody(), (Json{{"commandId", "c5"}}));
}

TEST_F(GazeboStoreLoad, RecordingQueriesPassThroughAndALateSummaryAfterClearFails)
{
    const QString g = seed(QStringLiteral("A"), 1);
    state.addRecordingSession(g, "s1", "active", "ready", h.clock.now());
    state.summaries.insert("s1", Json{{"sessionId", "s1"}});
    EXPECT_EQ(test::waitFor(store->recordingSessions(g, std::nullopt)).sessions.size(), 1);
    EXPECT_TRUE(test::waitFor(store->recordingSummary(g, "s1")));

    server.hold("/v1/gazebos/:g/recording-sessions/:s/summary");
    Pending<std::optional<Json>> late(store->recordingSummary(g, "s1"));
    // The request must have reached the server before clear() runs. Otherwise the test would cover
    // a query started after the clear and not a late reply.
    ASSERT_TRUE(server.waitForHeld(1));
    store->clear();
    server.release();
    ASSERT_TRUE(late.waitDone());
    // One exception answers to both types. A caller that tests for the session type alone treats a
    // cleared store like an expired session.
    EXPECT_TRUE(late.errorAs<GazebosSessionInvalidException>());
    // The drop is told apart from an expired session by its own kind.
    EXPECT_TRUE(late.errorAs<GazebosStoreClearedException>());

    // Summary updates reach the subscribers of that session, and "anything" reaches all.
    int hits = 0;
    store->recordingSummaryUpdates(g, "s1", store.get(), [&] { ++hits; });
    h.lifecycle.setState(AppLifecycleState::Hidden);
    h.lifecycle.setState(AppLifecycleState::Resumed);
    EXPECT_EQ(hits, 1);
    // Of the four updates only this one fits. The next has another session, the third has version
    // 2 and the last has a foreign scope, so hits goes from 1 to 2 and stays there.
    deliver(Json{{"type", "recording.summary.updated"}, {"version", 1},
                 {"scope", {{"type", "gazebo"}, {"id", toStd(g)}}},
                 {"data", {{"gazeboId", toStd(g)}, {"sessionId", "s1"}}}});
    deliver(Json{{"type", "recording.summary.updated"}, {"version", 1},
                 {"scope", {{"type", "gazebo"}, {"id", toStd(g)}}},
                 {"data", {{"gazeboId", toStd(g)}, {"sessionId", "s2"}}}});
    deliver(Json{{"type", "recording.summary.updated"}, {"version", 2},
                 {"scope", {{"type", "gazebo"}, {"id", toStd(g)}}},
                 {"data", {{"gazeboId", toStd(g)}, {"sessionId", "s1"}}}});
    deliver(Json{{"type", "recording.summary.updated"}, {"version", 1},
                 {"scope", {{"type", "gazebo"}, {"id", "other"}}},
                 {"data", {{"gazeboId", toStd(g)}, {"sessionId", "s1"}}}});
    EXPECT_EQ(hits, 2);
    store->clear();
    // clear() counts as a change of anything, so it reaches the subscriber without a summary
    // event.
    EXPECT_EQ(hits, 3);
}

TEST_F(GazeboStoreLoad, ClearForgetsEverythingAndDropsLateResults)
{
    seed(QStringLiteral("A"), 1);
    store->useCache(cache);
    load();
    const QString held = ids().at(0);
    store->markLocalParticipantJoined(held, "u1", std::nullopt);

    server.hold("/v1/gazebos");
    Pending<> loading(store->load());
    // The store already shows a loaded list while this second one is held, so clear() has both old
    // contents and a running load to deal with.
    ASSERT_TRUE(server.waitForHeld(1));
    store->clear();
    EXPECT_TRUE(store->gazebos().isEmpty());
    EXPECT_FALSE(store->isLoaded());
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(recovery(), GazeboRecoveryState::idle);
    EXPECT_TRUE(store->activityFor(held).isEmpty());
    server.release();
    // The caller of an abandoned load must still get an end to its task, even though the result is
    // thrown away.
    ASSERT_TRUE(loading.waitDone());
    settle();
    EXPECT_TRUE(store->gazebos().isEmpty()); // the late list is dropped
    EXPECT_FALSE(store->isLoaded());

    // Dispose ends everything: no more events, no more notifications.
    store->dispose();
    // The count is taken after dispose(), so a notification sent by dispose() itself would not
    // matter. The clear() below must stay silent and must not bring the state back to idle.
    const int before = changes;
    deliver(upsert("B", 2));
    store->clear();
    EXPECT_EQ(changes, before);
    EXPECT_EQ(recovery(), GazeboRecoveryState::disposed);
}

} // namespace
