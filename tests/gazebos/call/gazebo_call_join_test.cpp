// Joining: tickets and their freshness, the expired-ticket refetch, the quick rejoin, the
// failure texts, invitation tickets, the microphone permission and the foreground identity.

#include "call_controller_fixture.h"

#include "core/net/http_client_exception.h"
#include "core/net/transport_exception.h"

#include <QRegularExpression>

using namespace quillora;
using namespace quillora::test;

// Drives a call controller through joins against the fixture's fakes and checks the phase, the
// error text and the calls the fakes recorded. A case first queues what the ticket, permission or
// room fakes will answer, then starts the join, so that the script is in place before the
// controller asks. Where time matters, the join is held in a Pending while settle and pass move
// the work and the test clock forward. Tickets and rooms are counted to tell a repeated attempt
// from a single one.
TEST(GazeboCallJoin, AConnectedJoinPreparesConnectsAndSwitchesTheMicrophoneOn)
{
    CallFixture f;
    f.joinConnected("g1");
    FakeMediaRoom *room = f.room();
    EXPECT_EQ(f.rooms.createdCount(), 1);
    EXPECT_TRUE(room->isConnected());
    EXPECT_EQ(room->calls.argsOf(QStringLiteral("connect")),
              QList<Json>{Json({{"url", "wss://media.example/g1"}, {"token", "token-g1"}})});
    EXPECT_EQ(room->calls.count(QStringLiteral("prepareConnection")), 1);
    EXPECT_TRUE(f.call->microphoneEnabled());
    EXPECT_EQ(f.onPermission.count(), 1);
    EXPECT_FALSE(f.call->microphonePermissionDenied());
    // The foreground identity: prepared before the connection, started after it.
    const QList<Json> prepared = f.foreground.calls.argsOf(QStringLiteral("prepare"));
    ASSERT_EQ(prepared.size(), 1);
    const QString nonce = QString::fromStdString(prepared[0]["sessionNonce"].get<std::string>());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(nonce).hasMatch());
    EXPECT_GE(prepared[0]["generation"].get<qint64>(), f.clock.now().micros);
    // The microphone is still reported as off here, although this join asks for it, because it is
    // switched on at a later step than the preparation.
    EXPECT_EQ(prepared[0]["microphoneEnabled"], false);
    EXPECT_EQ(f.foreground.calls.count(QStringLiteral("start")), 1);
}

// The generation cannot be the bare clock reading: after the clock goes back an hour, the second
// call would get a number about 3,600,000,000 microseconds below the first. The controller has to
// remember the last generation it gave out and go above it. Both joins run on one controller,
// since that memory is what is tested.
TEST(GazeboCallJoin, CallGenerationsStrictlyIncreaseWhenTheClockGoesBack)
{
    CallFixture f;
    f.joinConnected("g1", false);
    test::waitFor(f.call->leave());
    f.clock.setNow(f.clock.now() - 1h);
    f.joinConnected("g1", false);
    const QList<Json> prepared = f.foreground.calls.argsOf(QStringLiteral("prepare"));
    ASSERT_EQ(prepared.size(), 2);
    EXPECT_GT(prepared[1]["generation"].get<qint64>(), prepared[0]["generation"].get<qint64>());
    EXPECT_NE(prepared[1]["sessionNonce"], prepared[0]["sessionNonce"]);
}

TEST(GazeboCallJoin, ATicketAboutToExpireIsRefetchedBeforeAnyRoom)
{
    CallFixture f;
    // One short ticket is queued; the second request gets the fixture's usual ticket, which lasts
    // long enough to connect with.
    f.onTicket.succeed(f.ticketFor(QStringLiteral("g1"), 4s));
    f.joinConnected("g1", false);
    EXPECT_EQ(f.ticketsAskedFor.size(), 2);
    EXPECT_EQ(f.rooms.createdCount(), 1);

    // Both tickets too short: the join fails before any room is made.
    CallFixture g;
    // Having 5 s left is refused just like 4 s. The refetch happens once: two requests are
    // counted, and the second short ticket ends the join instead of causing a third.
    g.onTicket.succeed(g.ticketFor(QStringLiteral("g1"), 4s)).succeed(g.ticketFor(QStringLiteral("g1"), 5s));
    Pending<> joining(g.call->join(g.gazebo("g1"), false));
    ASSERT_TRUE(joining.waitDone());
    EXPECT_EQ(g.phase(), GazeboCallPhase::failed);
    EXPECT_EQ(g.call->error(), QStringLiteral("Не удалось подключиться к беседке"));
    EXPECT_EQ(g.rooms.createdCount(), 0);
    EXPECT_EQ(g.ticketsAskedFor.size(), 2);
    EXPECT_EQ(g.call->gazebo()->id, QStringLiteral("g1")); // kept for retry
}

// Here the ticket passes the controller's own freshness check and is refused during the
// connection. The whole attempt is then repeated with a new ticket and a new room, but the
// permission answer from the first attempt is kept, so the person is not asked twice.
TEST(GazeboCallJoin, AnExpiredTicketRefusalTearsDownAndConnectsAgainAskingThePermissionOnce)
{
    CallFixture f;
    // The hook gets each room before it connects, with its index in order of creation from 0.
    // Failing index 0 alone lets the second attempt through.
    f.rooms.prepare = [](FakeMediaRoom &room, int index) {
        if (index == 0)
            room.onConnect.fail(GazeboExpiredTicketAdmission());
    };
    f.joinConnected("g1", true);
    ASSERT_EQ(f.rooms.createdCount(), 2);
    EXPECT_EQ(f.ticketsAskedFor.size(), 2);
    EXPECT_EQ(f.onPermission.count(), 1);
    // A further second passes before the old room is checked, so its disposal need not be over at
    // the moment the new room connects.
    f.pass(1s);
    EXPECT_TRUE(f.room(0)->isDisposed());
    EXPECT_EQ(f.room(0)->calls.count(QStringLiteral("stopAndUnpublish")), 1);
    EXPECT_TRUE(f.room(1)->isConnected());
    EXPECT_TRUE(f.call->microphoneEnabled());
}

// A failed join soon after an explicit leave is tried once more without showing the failure. The
// three rows fix the limits of that: 8 s is inside the window, 11 s is outside it, and a refusal
// by the server ends the join even at 2 s, where time alone would have allowed another attempt.
TEST(GazeboCallJoin, QuickRejoinOnlyShortlyAfterAnExplicitLeaveAndNeverForServerRefusals)
{
    struct Case {
        const char *name;
        Duration afterLeave;
        bool serverRefusal;
        bool rejoined;
    };
    const Case cases[] = {
        {"8 s after the leave", 8s, false, true},
        {"11 s after the leave", 11s, false, false},
        {"a server refusal", 2s, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        f.joinConnected("g1", false);
        test::waitFor(f.call->leave());
        f.pass(c.afterLeave);
        if (c.serverRefusal) {
            f.onTicket.fail(GazebosApiException(QStringLiteral("Беседка переполнена"),
                                                QStringLiteral("gazebo_full")));
        } else {
            // The hook is set after the first join, which used room 0. Room 1 is therefore the one
            // that fails, and a quick rejoin gets room 2, which connects.
            f.rooms.prepare = [](FakeMediaRoom &room, int index) {
                if (index == 1)
                    room.onConnect.fail(GazeboMediaStateException(QStringLiteral("refused")));
            };
        }
        Pending<> joining(f.call->join(f.gazebo("g1"), false));
        f.settle();
        // The retry comes after a short pause, so the clock must move before the join can finish;
        // 400 ms is enough to cover it.
        f.pass(400ms);
        ASSERT_TRUE(joining.waitDone());
        EXPECT_EQ(f.phase(), c.rejoined ? GazeboCallPhase::connected : GazeboCallPhase::failed);
        // One ticket belongs to the first join and one to the failed attempt. A quick rejoin
        // fetches a third instead of using the second again.
        EXPECT_EQ(f.ticketsAskedFor.size(), c.rejoined ? 3 : 2);
        if (c.serverRefusal)
            EXPECT_EQ(f.call->error(), QStringLiteral("Беседка переполнена"));
        if (c.rejoined)
            EXPECT_TRUE(f.lines.contains(QStringLiteral("event=join_retry outcome=succeeded")));
    }
}

// Each row scripts one failure, lets the given time pass and expects one text. A text carried by
// the API exception is shown as it is; an empty one falls back to the general text. Time-outs and
// network failures have texts of their own, and an unexpected transport failure or a media failure
// gets the general one.
TEST(GazeboCallJoin, FailureTexts)
{
    struct Case {
        const char *name;
        std::function<void(CallFixture &)> script;
        Duration wait;
        QString text;
    };
    const QString timedOut = QStringLiteral("Сервер беседки не ответил вовремя. Попробуйте ещё раз");
    const QString offline = QStringLiteral("Нет соединения с сервером беседки. Проверьте интернет");
    const QString failed = QStringLiteral("Не удалось подключиться к беседке");
    const Case cases[] = {
        {"lost session", [](CallFixture &f) { f.onTicket.fail(GazebosSessionInvalidException()); },
         0s, QStringLiteral("Сессия истекла")},
        {"the client's own transport text",
         [](CallFixture &f) {
             // This exception also carries the Network kind, yet its own text wins over the
             // offline text that a bare TransportException of the same kind gets below.
             f.onTicket.fail(GazebosApiException(QStringLiteral("Не удалось связаться с сервером"),
                                                 std::nullopt, std::nullopt, std::nullopt,
                                                 TransportFailureKind::Network));
         },
         0s, QStringLiteral("Не удалось связаться с сервером")},
        {"a server refusal without a text",
         [](CallFixture &f) { f.onTicket.fail(GazebosApiException(QString())); }, 0s, failed},
        {"the 15 s ticket limit", [](CallFixture &f) { f.hang(f.onTicket); }, 16s, timedOut},
        {"a transport time-out",
         [](CallFixture &f) {
             f.onTicket.fail(TransportException(TransportFailureKind::Timeout, "timed out"));
         },
         0s, timedOut},
        {"a network failure",
         [](CallFixture &f) {
             f.onTicket.fail(TransportException(TransportFailureKind::Network, "down"));
         },
         0s, offline},
        {"an HTTP client failure",
         [](CallFixture &f) { f.onTicket.fail(HttpClientException(QNetworkReply::RemoteHostClosedError)); }, 0s, offline},
        {"an unexpected transport failure",
         [](CallFixture &f) {
             f.onTicket.fail(TransportException(TransportFailureKind::Unexpected, "odd"));
         },
         0s, failed},
        {"a media failure",
         [](CallFixture &f) {
             f.rooms.prepare = [](FakeMediaRoom &room, int) {
                 room.onConnect.fail(GazeboMediaStateException(QStringLiteral("no")));
             };
         },
         0s, failed},
        {"the 20 s connect limit",
         [](CallFixture &f) {
             // The hook captures the fixture by reference, which holds because the fixture
             // outlives the join that calls it.
             f.rooms.prepare = [&f](FakeMediaRoom &room, int) { f.hang(room.onConnect); };
         },
         21s, timedOut},
    };
    // The waits lie one second past the limits: 16 s for the 15 s ticket limit and 21 s for the 20
    // s connect limit. Settling first brings the join to its hanging step, so that its limit is
    // already running when the clock moves. Rows that fail at the ticket make no room, and the
    // teardown check at the end then has nothing to go through.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        c.script(f);
        Pending<> joining(f.call->join(f.gazebo("g1"), false));
        f.settle();
        f.pass(c.wait);
        ASSERT_TRUE(joining.waitDone());
        EXPECT_EQ(f.phase(), GazeboCallPhase::failed);
        EXPECT_EQ(f.call->error(), c.text);
        // A room that was made is torn down before the join fails.
        for (const auto &room : f.rooms.rooms())
            EXPECT_EQ(room->calls.count(QStringLiteral("stopAndUnpublish")), 1);
    }
}

// The retry takes no gazebo, so it depends on the failed join having kept its own. The queued
// failure is used up by the first request, and a successful retry also clears the old error.
TEST(GazeboCallJoin, RetryJoinsTheFailedGazeboAgain)
{
    CallFixture f;
    f.onTicket.fail(TransportException(TransportFailureKind::Network, "down"));
    test::waitFor(f.call->join(f.gazebo("g1"), false));
    ASSERT_EQ(f.phase(), GazeboCallPhase::failed);
    test::waitFor(f.call->retry());
    EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
    EXPECT_FALSE(f.call->error());
}

TEST(GazeboCallJoin, ALeaveDuringTheTicketEndsIdleWithoutARoom)
{
    CallFixture f;
    // The request stays open until the test completes it, which lets the leave finish first and
    // the ticket arrive late.
    auto held = f.onTicket.hold();
    Pending<> joining(f.call->join(f.gazebo("g1"), true));
    f.settle();
    // Leaving is a passing phase that is over once the leave returns, so the phases are collected
    // from the signal.
    QList<GazeboCallPhase> phases;
    QObject::connect(f.call.get(), &GazeboCallController::changed,
                     [&] { phases.append(f.call->phase()); });
    test::waitFor(f.call->leave());
    // The late ticket must not revive the call: the join still completes, but makes no room and
    // sets no error.
    held.complete(f.ticketFor(QStringLiteral("g1")));
    ASSERT_TRUE(joining.waitDone());
    f.settle();
    EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
    EXPECT_EQ(f.rooms.createdCount(), 0);
    EXPECT_TRUE(phases.contains(GazeboCallPhase::leaving));
    EXPECT_FALSE(f.call->error());
}

// While a join is running, another one waits for its result, even when it names a different
// gazebo. The request for g2 is dropped: no ticket is asked for it and the call stays with g1.
TEST(GazeboCallJoin, ASecondJoinReturnsTheFirst)
{
    CallFixture f;
    auto held = f.onTicket.hold();
    Pending<> first(f.call->join(f.gazebo("g1"), false));
    Pending<> second(f.call->join(f.gazebo("g2"), false));
    f.settle();
    EXPECT_FALSE(second.isDone());
    held.complete(f.ticketFor(QStringLiteral("g1")));
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(f.ticketsAskedFor, QStringList{QStringLiteral("g1")});
    EXPECT_EQ(f.call->gazebo()->id, QStringLiteral("g1"));
}

TEST(GazeboCallJoin, AnInvitationTicketIsUsedOnceThenRefetchedThroughTheInvitation)
{
    CallFixture f;
    int refetches = 0;
    // The staged ticket serves the first attempt without a request to the plain endpoint. When
    // room 0 refuses it as expired, the new one comes from the callback given here, which the
    // counter records.
    f.call->stageInvitationTicket(GazeboInvitationAdmission{
        f.ticketFor(QStringLiteral("g1")),
        [&f, &refetches]() -> QCoro::Task<GazeboTicket> {
            ++refetches;
            co_return f.ticketFor(QStringLiteral("g1"));
        },
        false});
    f.rooms.prepare = [](FakeMediaRoom &room, int index) {
        if (index == 0)
            room.onConnect.fail(GazeboExpiredTicketAdmission());
    };
    f.joinConnected("g1", false);
    EXPECT_TRUE(f.ticketsAskedFor.isEmpty());
    EXPECT_EQ(refetches, 1);
    // Connected: the admission is forgotten and the next join asks the plain endpoint.
    test::waitFor(f.call->leave());
    f.joinConnected("g1", false);
    // The list holds one entry after two joins, so the request came from the second and the first
    // made none.
    EXPECT_EQ(f.ticketsAskedFor, QStringList{QStringLiteral("g1")});
    EXPECT_EQ(refetches, 1);
}

// The switch takes no microphone argument, so the stored preference decides, and it must be set
// beforehand. With the wish off, the room gets no microphone call at all, not even one to switch
// it off.
TEST(GazeboCallJoin, WithTheMicrophoneWishOffNoPermissionIsAsked)
{
    CallFixture f;
    test::waitFor(f.call->setMicrophonePreferenceEnabled(false));
    Pending<> joining(f.call->switchTo(f.gazebo("g1")));
    ASSERT_TRUE(joining.waitDone());
    ASSERT_EQ(f.phase(), GazeboCallPhase::connected);
    EXPECT_EQ(f.onPermission.count(), 0);
    EXPECT_FALSE(f.call->microphoneEnabled());
    EXPECT_EQ(f.room()->calls.count(QStringLiteral("setMicrophoneEnabled")), 0);
}

// A refusal does not fail the join. It is kept as a flag beside the connected phase, and the room
// is not asked to switch the microphone on.
TEST(GazeboCallJoin, ARefusedPermissionAtJoinConnectsWithTheMicrophoneOff)
{
    CallFixture f;
    f.onPermission.succeed(false);
    f.joinConnected("g1", true);
    EXPECT_TRUE(f.call->microphonePermissionDenied());
    EXPECT_FALSE(f.call->microphoneEnabled());
    EXPECT_EQ(f.room()->calls.count(QStringLiteral("setMicrophoneEnabled")), 0);
}
