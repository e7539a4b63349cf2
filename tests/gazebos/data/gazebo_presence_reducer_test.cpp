// Presence ordered by revision: snapshots replace, events win only when newer, malformed
// events are reported, the local user's moves show at once.

#include "fake_clock.h"
#include "fake_server_gazebos.h"
#include "features/gazebos/data/gazebo_presence_reducer.h"
#include "features/realtime/domain/socket_event.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Runs one reducer without a store or network: the fake server builds envelopes, join and leave
// feed them through apply, and users reads back what forGazebo lists. Two callbacks passed to the
// reducer count change notifications and collect report lines, so a test can tell a dropped event
// from one that changed the presence. Tests pick revisions by hand, and std::nullopt stands for an
// event that carries none. The true that apply returns says nothing about whether the presence
// changed.
class PresenceReducerTest : public ::testing::Test {
protected:
    // The callbacks write to notifications and reports, which are declared later and so
    // initialised later; neither callback may run while the reducer is being constructed.
    GazeboPresenceReducer reducer{[this] { ++notifications; },
                                  [this](const QString &line) { reports << line; }};
    FakeClock clock;
    FakeGazebosState server; // builds the envelopes and participant objects
    int notifications = 0;
    QStringList reports;
    const QString g = QStringLiteral("g1");

    PresenceReducerTest() { server.clock = &clock; }

    // The default join time is the same for everyone, so tests about order must pass their own.
    Json participant(const QString &userId, Instant joinedAt = Instant::fromMillis(1000),
                     const QStringList &published = {"microphone", "camera"},
                     const QStringList &muted = {})
    {
        return FakeGazebosState::participant(userId, userId.toUpper(), joinedAt, published, muted);
    }
    // The parse result is dereferenced unchecked, so the envelope must be readable as a
    // SocketEvent even when its participant data is malformed.
    bool apply(const Json &envelope) { return reducer.apply(*SocketEvent::tryFrom(envelope)); }
    bool join(const QString &userId, std::optional<qint64> revision,
              std::optional<Json> object = std::nullopt)
    {
        return apply(server.participantEvent("gazebo.participant.joined", g, userId, revision,
                                             object ? *object : participant(userId)));
    }
    bool leave(const QString &userId, std::optional<qint64> revision)
    {
        return apply(server.participantEvent("gazebo.participant.left", g, userId, revision));
    }
    // Keeps the order of forGazebo, so comparing with a list checks the order as well as the
    // membership.
    QStringList users(const QString &gazeboId = QStringLiteral("g1")) const
    {
        QStringList out;
        for (const GazeboActivityHint &hint : reducer.forGazebo(gazeboId))
            out << hint.userId;
        return out;
    }
    void snapshot(qint64 revision, const OrderedMap<QString, std::vector<Json>> &gazebos)
    {
        reducer.replaceSnapshot(gazebos, revision);
    }
};

TEST_F(PresenceReducerTest, EventsWithoutASnapshotApplyUnlessTheirRevisionIsNotNewer)
{
    // A list event is not for this reducer and gives false; a participant event that is dropped as
    // stale still gives true.
    EXPECT_FALSE(apply(server.listEvent("gazebo.list_item.upserted", Json::object(), 1, "e")));
    EXPECT_TRUE(join("ann", 0));          // revision 0 is not newer than nothing
    EXPECT_TRUE(users().isEmpty());
    EXPECT_TRUE(join("ann", std::nullopt)); // without a revision it applies
    EXPECT_EQ(users(), QStringList{"ann"});
    EXPECT_TRUE(join("bob", 5));
    EXPECT_TRUE(join("bob", 5, participant("bob", Instant::fromMillis(1), {"microphone"},
                                           {"microphone"})));
    EXPECT_TRUE(reducer.forGazebo(g).last().mutedSources.isEmpty()); // the repeat was dropped
    // The two changes are ann without a revision and bob at 5; the events dropped at 0 and at the
    // repeated 5 do not notify.
    EXPECT_EQ(notifications, 2);

    // A left for someone who is not there records its revision but changes nothing.
    EXPECT_TRUE(leave("cat", 7));
    EXPECT_EQ(notifications, 2);
    // 6 is below the 7 recorded by the leave, so a join that arrives late cannot bring cat back.
    EXPECT_TRUE(join("cat", 6));
    EXPECT_FALSE(users().contains("cat"));
    // Revisions are compared per participant: bob's last is 5, so 6 applies although cat's 7 has
    // already been seen.
    EXPECT_TRUE(leave("bob", 6));
    EXPECT_EQ(users(), QStringList{"ann"});
    EXPECT_EQ(notifications, 3);
}

TEST_F(PresenceReducerTest, ASnapshotSetsTheFloorForEvents)
{
    snapshot(10, {{g, {participant("ann")}}});
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(join("bob", 10));
    // Once a snapshot is held, an event without a revision is dropped, whereas without a snapshot
    // it applies.
    EXPECT_TRUE(join("bob", std::nullopt));
    EXPECT_EQ(users(), QStringList{"ann"});
    EXPECT_TRUE(join("bob", 11));
    EXPECT_EQ(users(), (QStringList{"ann", "bob"}));

    // A lower snapshot is ignored; an equal one applies again and forgets the event revisions.
    snapshot(9, {});
    EXPECT_EQ(users().size(), 2);
    snapshot(10, {{g, {participant("cat")}}});
    EXPECT_EQ(users(), QStringList{"cat"});
    EXPECT_TRUE(join("bob", 11));
    // Both have the same join time, and the order is not alphabetical: cat came with the snapshot,
    // bob after it.
    EXPECT_EQ(users(), (QStringList{"cat", "bob"}));
    // Bob's event at 11 did not raise the snapshot's own revision.
    EXPECT_EQ(reducer.snapshotRevision(), 10);
    snapshot(-1, {});
    EXPECT_EQ(users().size(), 2);
}

TEST_F(PresenceReducerTest, MalformedParticipantsAreReportedAndSnapshotEntriesSkipped)
{
    struct Case {
        const char *name;
        std::function<void(Json &)> change;
        bool valid;
    };
    // Each change is tried both as a join event and as a snapshot entry. A muted source must also
    // be published, a name may have up to 200 characters or be null, and unknown sources do not
    // invalidate the participant.
    const Case cases[] = {
        {"valid", [](Json &) {}, true},
        {"muted camera not published",
         [](Json &p) { p["publishedSources"] = Json::array({"microphone"}); p["mutedSources"] = Json::array({"camera"}); },
         false},
        {"unknown sources dropped",
         [](Json &p) { p["publishedSources"] = Json::array({"hologram", "microphone"}); p["mutedSources"] = Json::array({"hologram", "microphone"}); },
         true},
        {"source not a text", [](Json &p) { p["mutedSources"] = Json::array({1}); }, false},
        {"no published list", [](Json &p) { p.erase("publishedSources"); }, false},
        {"display name 200", [](Json &p) { p["displayName"] = std::string(200, 'a'); }, true},
        {"display name 201", [](Json &p) { p["displayName"] = std::string(201, 'a'); }, false},
        {"display name null", [](Json &p) { p["displayName"] = nullptr; }, true},
        {"empty sid", [](Json &p) { p["participantSid"] = ""; }, false},
        {"other user", [](Json &p) { p["userId"] = "bob"; }, false},
        {"unreadable join time", [](Json &p) { p["joinedAt"] = "now"; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the snapshot at revision 1 from the previous case would still be held, and
        // the join below, having no revision, would be dropped whatever its content.
        reducer.clear();
        reports.clear();
        Json object = participant("ann");
        c.change(object);
        EXPECT_TRUE(join("ann", std::nullopt, object));
        EXPECT_EQ(users().size(), c.valid ? 1 : 0);
        // Compared before the snapshot is applied, so the one expected line comes from the event
        // alone.
        EXPECT_EQ(reports, c.valid ? QStringList{}
                                   : QStringList{"event=presence outcome=ignored "
                                                 "eventType=participant_joined reason=malformed"});
        snapshot(1, {{g, {object, participant("bob")}}});
        // A bad entry costs only itself and bob stays. In the "other user" case both entries name
        // bob, and one is expected.
        EXPECT_EQ(users().size(), c.valid ? 2 : 1);
    }
    const auto unknownKept = [&] {
        Json object = participant("ann", Instant::fromMillis(1), {"hologram", "microphone"},
                                  {"microphone"});
        reducer.clear();
        join("ann", std::nullopt, object);
        // value(0) gives an empty hint if the join was refused, so the check below fails instead
        // of reading past the end.
        return reducer.forGazebo(g).value(0).mutedSources;
    }();
    EXPECT_EQ(unknownKept, QSet<QString>{"microphone"});

    // The envelope itself: version, ids and time.
    reports.clear();
    Json event = server.participantEvent("gazebo.participant.updated", g, "ann", 3, participant("ann"));
    event["version"] = 2;
    EXPECT_TRUE(apply(event));
    // The version is restored so that the missing time is the only thing wrong with the second
    // attempt.
    event["version"] = 1;
    event.erase("occurredAt");
    EXPECT_TRUE(apply(event));
    EXPECT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains("participant_updated"));
}

TEST_F(PresenceReducerTest, ParticipantsAreListedByJoinTimeAndLocalMovesShowAtOnce)
{
    EXPECT_TRUE(reducer.forGazebo(g).isEmpty());
    join("late", std::nullopt, participant("late", Instant::fromMillis(3000)));
    join("early", std::nullopt, participant("early", Instant::fromMillis(1000)));
    // Sorted by join time, 1000 before 3000, although late was added first.
    EXPECT_EQ(users(), (QStringList{"early", "late"}));

    reducer.markLocalParticipantJoined(g, "me", QStringLiteral("Я"), Instant::fromMillis(2000));
    EXPECT_EQ(users(), (QStringList{"early", "me", "late"}));
    const int before = notifications;
    // Neither an empty gazebo id nor a leave of someone who is absent changes anything, so neither
    // may notify.
    reducer.markLocalParticipantJoined("", "me", std::nullopt, clock.now());
    reducer.markLocalParticipantLeft(g, "nobody");
    EXPECT_EQ(notifications, before);
    reducer.markLocalParticipantLeft(g, "me");
    EXPECT_EQ(notifications, before + 1);
    // The local move carried no revision: an event of any revision decides afterwards.
    EXPECT_TRUE(join("me", 1));
    EXPECT_TRUE(users().contains("me"));

    reducer.removeGazebo(g);
    EXPECT_TRUE(reducer.forGazebo(g).isEmpty());
    // The gazebo's revisions are gone too: an old revision applies again.
    EXPECT_TRUE(join("me", 1));
    // Early and late went with the gazebo; only the new join is listed.
    EXPECT_EQ(users(), QStringList{"me"});
}

} // namespace
