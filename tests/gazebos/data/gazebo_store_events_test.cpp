// Live events of the gazebo store: the ordering gate (apply the next, drop the old, buffer
// what is ahead), the event buffer and its overflow, scope checks, recording states and
// participant events.

#include "gazebo_store_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class GazeboStoreEvents : public GazeboStoreFixture {
protected:
    // An event with the given sequence that is not in the server's feed.
    Json stray(qint64 sequence, const QString &title = QStringLiteral("Чужое"))
    {
        return state.listEvent("gazebo.list_item.upserted",
                               Json{{"gazebo", FakeGazebosState::gazebo(state.newId(), title, 50)}},
                               sequence, QStringLiteral("stray-%1").arg(sequence));
    }
    Json recordingState(const QString &gazeboId, std::optional<qint64> revision, const Json &session)
    {
        Json event{{"type", "gazebo.recording_state.updated"}, {"version", 1}};
        if (revision)
            event["revision"] = *revision;
        event["scope"] = Json{{"type", "gazebo"}, {"id", toStd(gazeboId)}};
        event["data"] = Json{{"gazeboId", toStd(gazeboId)}, {"activeRecordingSession", session}};
        return event;
    }
};

TEST_F(GazeboStoreEvents, TheGateAppliesTheNextDropsTheOldAndRecoversAGap)
{
    liveAt(7);
    const Json eighth = upsert("Восьмая", 8);
    deliver(eighth);
    EXPECT_TRUE(titles().contains("Восьмая"));
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);

    const int changesBefore = changes;
    Json old = stray(7, "Старая");
    deliver(old);
    deliver(stray(5, "Совсем старая"));
    EXPECT_FALSE(titles().contains("Старая"));
    EXPECT_EQ(changes, changesBefore);

    // 9 and 10 are in the feed, only 10 arrives: the gap is buffered and recovered.
    upsert("Девятая", 9);
    const Json tenth = upsert("Десятая", 10);
    const int syncs = requests("/v1/gazebos/sync");
    deliver(tenth);
    EXPECT_FALSE(titles().contains("Десятая"));
    EXPECT_NE(recovery(), GazeboRecoveryState::live);
    EXPECT_TRUE(reportedLine("Gazebo event gap; recovering"));
    EXPECT_TRUE(reportedLine("Gazebo recovery requested: event gap"));
    settle();
    EXPECT_EQ(requests("/v1/gazebos/sync"), syncs + 1);
    // Live events move the gate, not the feed cursor: the catch-up starts from the last page.
    EXPECT_EQ(server.lastRequest("/v1/gazebos/sync")->queryValue("cursor"), "gz:7");
    EXPECT_TRUE(titles().contains("Девятая"));
    EXPECT_TRUE(titles().contains("Десятая"));
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_EQ(cached()->sequence, 10);
    // The buffered tenth came back through the gate and was dropped as old: no third recovery.
    EXPECT_EQ(requests("/v1/gazebos/sync"), syncs + 1);
}

TEST_F(GazeboStoreEvents, AnEventAlreadyAppliedMovesTheSequenceButChangesNothing)
{
    liveAt(2);
    const Json third = upsert("Третья", 3);
    deliver(third);
    settle();
    const int changesBefore = changes;
    Json same = third;
    same["sequence"] = 4; // the same id under the next sequence
    same["data"]["gazebo"]["title"] = "Подмена";
    deliver(same);
    EXPECT_EQ(changes, changesBefore);
    EXPECT_FALSE(titles().contains("Подмена"));
    // The gate moved: 5 is next.
    deliver(stray(5, "Пятая"));
    EXPECT_TRUE(titles().contains("Пятая"));
}

TEST_F(GazeboStoreEvents, UpsertsKeepANewerRecordingStateAndInstantGazebosLeaveQuietly)
{
    liveAt(1);
    const QString g = ids().at(0);
    const Json session = parseJson(
        R"({"id":"r1","status":"active","availability":"pending","startedAt":"2026-01-01T00:00:00Z"})");
    deliver(recordingState(g, 5, session));
    ASSERT_TRUE(store->gazebo(g)->activeRecordingSession);
    EXPECT_EQ(store->gazebo(g)->recordingStateRevision, "5");

    // The list item carries an older recording state: the held one stays.
    Json renamed = FakeGazebosState::gazebo(g, "Переименована", 1);
    renamed["recordingStateRevision"] = "4";
    deliver(state.upsert(renamed));
    EXPECT_EQ(store->gazebo(g)->title, "Переименована");
    EXPECT_EQ(store->gazebo(g)->activeRecordingSession->id, "r1");
    EXPECT_EQ(store->gazebo(g)->recordingStateRevision, "5");

    // A newer one in the list item wins.
    renamed["recordingStateRevision"] = "6";
    deliver(state.upsert(renamed));
    EXPECT_FALSE(store->gazebo(g)->activeRecordingSession);

    // Turned instant: gone from the list, no exit.
    deliver(state.upsert(FakeGazebosState::gazebo(g, "Мгновенная", 1, "instant")));
    EXPECT_FALSE(store->gazebo(g));
    EXPECT_TRUE(exits.isEmpty());
    settle();
    EXPECT_TRUE(cached()->gazebos.isEmpty());

    // A removal announces the exit.
    const QString other = state.newId();
    deliver(state.upsert(FakeGazebosState::gazebo(other, "Другая", 2)));
    store->markLocalParticipantJoined(other, "u1", std::nullopt);
    deliver(state.remove(other));
    EXPECT_EQ(exits, QStringList{other});
    EXPECT_TRUE(store->activityFor(other).isEmpty());
}

TEST_F(GazeboStoreEvents, EventsOfAnotherOrAnUnknownAccountAreRefused)
{
    liveAt(1);
    const auto refuse = [&](const std::function<void(Json &)> &change) {
        lines.clear();
        Json event = stray(2);
        change(event);
        deliver(event);
        EXPECT_EQ(ids().size(), 1);
        return reportedLine("event=realtime outcome=ignored eventType=list_item_upserted "
                            "reason=account_scope");
    };
    EXPECT_TRUE(refuse([](Json &e) { e["scope"]["id"] = "u2"; }));
    EXPECT_TRUE(refuse([](Json &e) { e["scope"]["workspaceId"] = "w2"; }));
    EXPECT_TRUE(refuse([](Json &e) { e["scope"]["type"] = "chat"; }));
    EXPECT_TRUE(refuse([](Json &e) { e["scope"].erase("workspaceId"); }));
    EXPECT_TRUE(refuse([](Json &e) { e.erase("scope"); }));
    // While the account is not known nothing can be checked, so nothing is applied.
    accountId.reset();
    EXPECT_TRUE(refuse([](Json &) {}));
    accountId = QStringLiteral("u1");
    workspaceId.reset();
    EXPECT_TRUE(refuse([](Json &) {}));
    workspaceId = QStringLiteral("w1");
    // None of them moved the gate: 2 is still the next one.
    deliver(stray(2, "Вторая"));
    EXPECT_TRUE(titles().contains("Вторая"));
}

TEST_F(GazeboStoreEvents, MalformedListEventsAreReportedAndDropped)
{
    liveAt(1);
    // Each passes the gate (and so moves it) but the last, which has no sequence.
    struct Case {
        const char *name;
        std::function<void(Json &)> change;
        const char *line;
    };
    const Case cases[] = {
        {"version", [](Json &e) { e["version"] = 2; },
         "event=reducer outcome=ignored eventType=list_item_upserted reason=version version=2"},
        {"no version", [](Json &e) { e.erase("version"); },
         "event=reducer outcome=ignored eventType=list_item_upserted reason=version version=null"},
        {"no id", [](Json &e) { e.erase("id"); },
         "event=reducer outcome=ignored eventType=list_item_upserted reason=missing_id"},
        {"no gazebo", [](Json &e) { e["data"].erase("gazebo"); },
         "event=reducer outcome=ignored eventType=list_item_upserted type=FormatException"},
        {"bad gazebo", [](Json &e) { e["data"]["gazebo"]["position"] = -1; },
         "event=reducer outcome=ignored eventType=list_item_upserted type=FormatException"},
        {"no sequence", [](Json &e) { e.erase("sequence"); },
         "event=reducer outcome=ignored eventType=list_item_upserted reason=missing_sequence"},
    };
    qint64 sequence = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        Json event = stray(sequence++);
        c.change(event);
        deliver(event);
        EXPECT_TRUE(reportedLine(c.line)) << lines.join('\n').toStdString();
        EXPECT_EQ(ids().size(), 1);
    }
    lines.clear();
    Json removal = state.listEvent("gazebo.list_item.removed", Json{{"gazeboId", "x"}}, 7, "r");
    deliver(removal); // the refused events above moved the gate to 6
    EXPECT_TRUE(reportedLine("event=reducer outcome=ignored eventType=list_item_removed "
                             "type=FormatException"));
    deliver(Json{{"type", "gazebo.deleted"}, {"data", Json::object()}});
    deliver(Json{{"type", "gazebo.something_new"}, {"data", Json::object()}});
    EXPECT_TRUE(reportedLine("event=realtime outcome=ignored eventType=legacy_deleted"));
    EXPECT_TRUE(reportedLine("event=reducer outcome=ignored eventType=unknown"));
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(GazeboStoreEvents, TheBufferKeepsTheLatestOfAnIdAndOverflowsPast256)
{
    upsert("A", 1);
    store->useCache(cache);
    server.hold("/v1/gazebos");
    Pending<> loading(store->load());
    ASSERT_TRUE(server.waitForHeld(1));
    ASSERT_EQ(recovery(), GazeboRecoveryState::loadingSnapshot);

    // Not live yet: list events wait, the later of one id replacing the earlier.
    Json first = stray(2, "Первая версия");
    Json second = stray(2, "Вторая версия");
    second["id"] = first["id"];
    deliver(first);
    deliver(second);
    server.release();
    ASSERT_TRUE(loading.waitDone());
    settle();
    EXPECT_TRUE(titles().contains("Вторая версия"));
    EXPECT_FALSE(titles().contains("Первая версия"));

    // 257 events with distinct keys while not live: the buffer empties and a reset is due.
    server.hold("/v1/gazebos/sync");
    store->sessionRenewed();
    ASSERT_TRUE(server.waitForHeld(1));
    for (int i = 0; i < 257; ++i)
        deliver(stray(100 + i));
    EXPECT_TRUE(reportedLine("event=buffer_overflow outcome=reset_required"));
    const int lists = requests("/v1/gazebos");
    server.release();
    settle();
    // The catch-up that ended next reloaded the whole list and replayed the feed from the start.
    EXPECT_EQ(requests("/v1/gazebos"), lists + 1);
    EXPECT_FALSE(server.lastRequest("/v1/gazebos/sync")->queryValue("cursor"));
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_FALSE(titles().contains(QStringLiteral("Чужое")));
}

TEST_F(GazeboStoreEvents, RecordingStatesApplyByRevisionInEveryState)
{
    liveAt(1);
    const QString g = ids().at(0);
    const Json session = parseJson(
        R"({"id":"r1","status":"grace","availability":"ready","startedAt":"2026-01-01T00:00:00Z"})");
    deliver(recordingState(g, 3, session));
    EXPECT_EQ(store->gazebo(g)->recordingStateRevision, "3");
    const int before = changes;
    deliver(recordingState(g, 3, Json()));
    EXPECT_TRUE(store->gazebo(g)->activeRecordingSession);
    EXPECT_EQ(changes, before);
    deliver(recordingState(g, std::nullopt, Json()));
    EXPECT_TRUE(store->gazebo(g)->activeRecordingSession);
    deliver(recordingState(g, 4, Json()));
    EXPECT_FALSE(store->gazebo(g)->activeRecordingSession);
    EXPECT_EQ(store->gazebo(g)->recordingStateRevision, "4");
    EXPECT_EQ(changes, before + 1);

    // Malformed ones are reported; an unknown gazebo is ignored; nothing goes to the cache.
    lines.clear();
    Json noKey = recordingState(g, 9, Json());
    noKey["data"].erase("activeRecordingSession");
    deliver(noKey);
    Json wrongScope = recordingState(g, 9, Json());
    wrongScope["scope"]["id"] = "other";
    deliver(wrongScope);
    deliver(recordingState(g, 9, Json("text")));
    deliver(recordingState(g, 9, Json{{"id", ""}, {"status", "active"}}));
    EXPECT_EQ(reported().count("event=realtime outcome=ignored eventType=recording_state reason=malformed"), 3);
    EXPECT_TRUE(reportedLine("event=realtime outcome=ignored eventType=recording_state "
                             "type=FormatException"));
    deliver(recordingState(state.newId(), 9, Json()));
    EXPECT_EQ(store->gazebo(g)->recordingStateRevision, "4");
    settle();
    EXPECT_EQ(cached()->gazebos.at(0).recordingStateRevision, "0");
}

TEST_F(GazeboStoreEvents, ParticipantEventsWaitForThePresenceSnapshotAndApplyInRevisionOrder)
{
    const QString g = seed(QStringLiteral("A"), 1);
    state.join(g, FakeGazebosState::participant("ann", "Анна", h.clock.now()));
    // The load fails before its catch-up: participant events keep waiting.
    server.failNext("/v1/gazebos", 503);
    load();
    ASSERT_EQ(recovery(), GazeboRecoveryState::waitingToRetry);
    const Json bobJoined =
        state.join(g, FakeGazebosState::participant("bob", "Боб", h.clock.now() + 1s));
    const Json annLeft = state.leave(g, "ann");
    deliver(annLeft); // revision 3 arrives before revision 2
    deliver(bobJoined);
    EXPECT_TRUE(store->activityFor(g).isEmpty());

    // The retry's snapshot is taken at revision 3 already; the buffered events are older and
    // change nothing, and the presence is the snapshot's.
    h.clock.advance(std::chrono::milliseconds(delays.at(0)));
    settle();
    ASSERT_EQ(store->activityFor(g).size(), 1);
    EXPECT_EQ(store->activityFor(g).at(0).userId, "bob");

    // Live: an event newer than the snapshot applies at once.
    deliver(state.join(g, FakeGazebosState::participant("cat", "Кот", h.clock.now() + 2s,
                                                        {"microphone"}, {"microphone"})));
    ASSERT_EQ(store->activityFor(g).size(), 2);
    EXPECT_EQ(store->activityFor(g).at(1).mutedSources, QSet<QString>{"microphone"});
}

TEST_F(GazeboStoreEvents, AFailedPresenceSnapshotStillAppliesPagesAndBufferedParticipants)
{
    const QString g = seed(QStringLiteral("A"), 1);
    upsert("B", 2);
    server.hold("/v1/gazebos/presence");
    Pending<> loading(store->load());
    ASSERT_TRUE(server.waitForHeld(1));
    const Json later = state.join(g, FakeGazebosState::participant("bob", "Боб", h.clock.now() + 1s));
    const Json earlier = state.participantEvent("gazebo.participant.joined", g, "ann", std::nullopt,
                                                FakeGazebosState::participant("ann", "Анна", h.clock.now()));
    deliver(later);
    deliver(earlier);
    EXPECT_TRUE(store->activityFor(g).isEmpty());
    // The held snapshot request is answered by a failing route.
    server.on("GET", "/v1/gazebos/presence",
              [](const FakeRequest &) { return FakeResponse::error(500, QStringLiteral("boom")); });
    server.release();
    ASSERT_TRUE(loading.waitDone());
    settle();
    EXPECT_EQ(titles(), (QStringList{"A", "B"}));
    EXPECT_EQ(recovery(), GazeboRecoveryState::live);
    EXPECT_TRUE(reportedLine("event=presence_snapshot outcome=failed type=GazebosApiException"));
    // Without a snapshot both apply: the one without a revision first, then revision 1.
    QStringList users;
    for (const auto &hint : store->activityFor(g))
        users << hint.userId;
    EXPECT_EQ(users, (QStringList{"ann", "bob"}));
}

} // namespace
