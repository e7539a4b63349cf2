// The realtime connection's state machine, with every timer on the fake clock.

#include "features/realtime/domain/realtime_exception.h"
#include "features/realtime/domain/socket_protocol.h"
#include "realtime_harness.h"

#include <QUrlQuery>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

using S = RealtimeStatus;

QString frame(const char *json)
{
    return QString::fromUtf8(json);
}

// A JSON frame of exactly `bytes` UTF-8 bytes: {"type":"x","pad":"<Cyrillic and ASCII>"}.
QString frameOfSize(qsizetype bytes)
{
    const QString head = QStringLiteral(R"({"type":"x","pad":")");
    const QString tail = QStringLiteral(R"("})");
    // The wrapper takes 19 + 2 bytes, so `bytes` must be at least 21. For 16384 that leaves 16363:
    // 8181 two-byte letters and one "a". The text is then just 8203 characters long, so a limit
    // that counted characters instead of UTF-8 bytes would let an oversized frame pass.
    qsizetype room = bytes - utf8Size(head) - utf8Size(tail);
    QString pad;
    while (room >= 2) {
        pad += QChar(0x0416); // two bytes in UTF-8
        room -= 2;
    }
    if (room == 1)
        pad += QLatin1Char('a');
    return head + pad + tail;
}

} // namespace

TEST(RealtimeConnection, ConnectsThroughTicketAndSocketToReady)
{
    RealtimeHarness h;
    h.rt().start();
    // With the fakes answering at once, start() gets through the ticket and opens the socket
    // before it returns. The status stays Connecting all the same: an open socket is not Ready
    // until the server's connection.ready arrives.
    EXPECT_EQ(h.statuses, (QList<S>{S::FetchingTicket, S::Connecting}));
    EXPECT_EQ(h.tickets->tokens(), QStringList{"s1"});
    ASSERT_EQ(h.socketCount(), 1);
    const QUrl url = h.transport->urls().first();
    EXPECT_EQ(url.host(), "chat.example.com");
    EXPECT_EQ(url.path(), "/ws");
    // The query carries the region and the ticket side by side, so adding the ticket must not wipe
    // the other parameter.
    EXPECT_EQ(QUrlQuery(url).queryItemValue("region"), "eu");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("ticket"), h.tickets->lastTicket());

    h.serverSendsReady();
    EXPECT_EQ(h.status(), S::Ready);
    EXPECT_EQ(h.eventTypes, QStringList{"connection.ready"});
    EXPECT_EQ(h.accessRevokedCalls + h.sessionInvalidCalls, 0);
}

TEST(RealtimeConnection, SubscribersRunInOrderAfterTheConnectionHandledTheFrame)
{
    RealtimeHarness h;
    QStringList seen;
    for (const char *name : {"gazebos", "chats", "typing"}) {
        // `name` is captured by value because the handler outlives the loop step. The status
        // written into each entry proves the order: connection.ready is seen with the status
        // already ready.
        QObject::connect(&h.rt(), &RealtimeConnection::events, &h.rt(), [&, name](const SocketEvent &event) {
            seen.append(QStringLiteral("%1:%2:%3").arg(name, event.type(), toName(h.status())));
        });
    }
    h.rt().start();
    h.serverSendsReady();
    // Of the six frames, the pong, the text that is not JSON and the one with an empty type stay
    // inside the connection. The other three reach three subscribers each, which gives nine
    // entries.
    h.serverSends(frame(R"({"type":"pong"})"));
    h.serverSends(frame(R"({"type":"chat.message.created","data":{"chatId":"c1"}})"));
    h.serverSends(frame("not json"));
    h.serverSends(frame(R"({"type":""})"));
    h.serverSends(frame(R"({"type":"error","code":"forbidden"})"));
    EXPECT_EQ(seen, (QStringList{"gazebos:connection.ready:ready", "chats:connection.ready:ready",
                                 "typing:connection.ready:ready",
                                 "gazebos:chat.message.created:ready",
                                 "chats:chat.message.created:ready",
                                 "typing:chat.message.created:ready", "gazebos:error:ready",
                                 "chats:error:ready", "typing:error:ready"}));
}

TEST(RealtimeConnection, WithoutATokenStaysDisconnectedWithoutRetrying)
{
    RealtimeHarness h;
    h.token.reset();
    h.rt().start();
    EXPECT_EQ(h.status(), S::Disconnected);
    EXPECT_EQ(h.tickets->issueCount(), 0);
    // No timer means nothing will wake the connection by itself; it takes another start() once
    // there is a token.
    EXPECT_EQ(h.clock.pendingTimers(), 0);
}

TEST(RealtimeConnection, SecondStartJoinsTheAttemptInFlight)
{
    RealtimeHarness h;
    // Holding the ticket keeps the first attempt open, so the second start() finds it in flight.
    h.tickets->setMode(FakeWsTicketSource::Mode::Hold);
    h.rt().start();
    h.rt().start();
    EXPECT_EQ(h.tickets->issueCount(), 1);
    h.tickets->releasePending();
    drainEventLoop();
    EXPECT_EQ(h.status(), S::Connecting);
    h.rt().start(); // connected: nothing to do
    EXPECT_EQ(h.socketCount(), 1);
    EXPECT_EQ(h.tickets->issueCount(), 1);
}

TEST(RealtimeConnection, StopDuringTheTicketRequestIgnoresTheLateTicket)
{
    RealtimeHarness h;
    h.tickets->setMode(FakeWsTicketSource::Mode::Hold);
    h.rt().start();
    test::waitFor(h.rt().stop());
    // The ticket arrives for an attempt that stop() has already ended, so it must not open a
    // socket or bring the status back to life.
    h.tickets->releasePending();
    drainEventLoop();
    EXPECT_EQ(h.status(), S::Disconnected);
    EXPECT_EQ(h.socketCount(), 0);
    EXPECT_EQ(h.clock.pendingTimers(), 0);
}

TEST(RealtimeConnection, StartRightAfterStopDoesNotWaitForTheOvertakenAttempt)
{
    RealtimeHarness h;
    h.tickets->setMode(FakeWsTicketSource::Mode::Hold);
    h.rt().start();
    test::waitFor(h.rt().stop());
    h.rt().start(); // a fresh attempt, not the stopped one
    EXPECT_EQ(h.tickets->issueCount(), 2);
    // Held tickets are released oldest first, one per call. The first belongs to the stopped
    // attempt, the second to the new one.
    h.tickets->releasePending(); // the stopped attempt's ticket: ignored
    drainEventLoop();
    EXPECT_EQ(h.socketCount(), 0);
    h.tickets->releasePending();
    drainEventLoop();
    EXPECT_EQ(h.socketCount(), 1);
    EXPECT_EQ(h.status(), S::Connecting);
}

TEST(RealtimeConnection, StopClosesTheSocketAndForgetsTheChats)
{
    RealtimeHarness h;
    h.connectReady();
    h.rt().subscribeToChat("c1");
    h.confirm("c1");
    // Taken before stop(), so the check below looks at the very socket that was in use.
    FakeSocketConnection &socket = h.socket();
    test::waitFor(h.rt().stop());
    EXPECT_EQ(h.status(), S::Disconnected);
    EXPECT_TRUE(socket.closedByClient());
    EXPECT_TRUE(h.rt().wantedChats().isEmpty());
    EXPECT_TRUE(h.rt().subscribedChats().isEmpty());
    EXPECT_EQ(h.clock.pendingTimers(), 0);
}

TEST(RealtimeConnection, WantedChatsAreSubscribedInOrderOnReadyAndConfirmedByTheServer)
{
    RealtimeHarness h;
    h.rt().subscribeToChat("c2");
    h.rt().subscribeToChat("c1");
    // A repeated wish neither adds a second subscription nor moves the chat: the order stays c2,
    // c1.
    h.rt().subscribeToChat("c2");
    h.rt().start();
    EXPECT_TRUE(h.socket().sent().isEmpty()); // not ready yet
    h.serverSendsReady();
    EXPECT_EQ(h.socket().sent(),
              (QStringList{SocketProtocol::subscribeChat("c2"), SocketProtocol::subscribeChat("c1")}));
    EXPECT_TRUE(h.rt().subscribedChats().isEmpty());

    // `changes` also counts notices from connecting, so the tests compare against a value taken
    // just before the step of interest.
    const int before = h.changes;
    h.confirm("c1");
    h.confirm("c2");
    h.confirm("c2"); // already confirmed: no notice
    EXPECT_EQ(h.changes - before, 2);
    // The confirmed set follows the order of the confirmations, c1 then c2, and not the order in
    // which the chats were wanted.
    EXPECT_EQ(h.rt().subscribedChats().values(), (std::vector<QString>{"c1", "c2"}));

    h.socket().clearSent();
    h.rt().subscribeToChat("c3"); // while ready: sent at once, no notice until confirmed
    EXPECT_EQ(h.socket().sent(), QStringList{SocketProtocol::subscribeChat("c3")});
    EXPECT_EQ(h.changes - before, 2);
}

TEST(RealtimeConnection, SecondReadyEmptiesTheConfirmedSetOnceAndResubscribes)
{
    RealtimeHarness h;
    h.connectReady();
    h.rt().subscribeToChat("c1");
    h.rt().subscribeToChat("c2");
    h.confirm("c1");
    h.confirm("c2");
    h.socket().clearSent();
    const int before = h.changes;
    h.serverSendsReady();
    // Two confirmed chats are cleared with one notice, not one per chat. A new ready frame voids
    // earlier confirmations, and the wanted chats are sent again.
    EXPECT_EQ(h.changes - before, 1);
    EXPECT_TRUE(h.rt().subscribedChats().isEmpty());
    EXPECT_EQ(h.socket().sent(),
              (QStringList{SocketProtocol::subscribeChat("c1"), SocketProtocol::subscribeChat("c2")}));
}

TEST(RealtimeConnection, ConfirmationsOfChatsNoLongerWantedAddNothing)
{
    RealtimeHarness h;
    h.connectReady();
    h.rt().subscribeToChat("c1");
    h.rt().unsubscribeFromChat("c1");
    EXPECT_EQ(h.socket().sent().last(), SocketProtocol::unsubscribeChat("c1"));
    // This is the confirmation of the earlier subscribe arriving after the chat was given up.
    // Accepting it would list a chat that nobody wants as subscribed.
    h.confirm("c1");
    h.confirm("stranger");
    EXPECT_TRUE(h.rt().subscribedChats().isEmpty());
    h.rt().unsubscribeFromChat("never"); // not wanted: nothing sent
    EXPECT_EQ(h.socket().sent().last(), SocketProtocol::unsubscribeChat("c1"));
}

TEST(RealtimeConnection, RejectedChatsAreNotResentOnTheNextReady)
{
    RealtimeHarness h;
    h.connectReady();
    h.rt().subscribeToChat("c1");
    h.rt().subscribeToChat("c2");
    h.confirm("c1");
    int before = h.changes;
    // c1 was already confirmed, so the rejection takes it out of both the wanted and the confirmed
    // set, with a single notice.
    h.serverSends(frame(R"({"type":"subscription.rejected","data":{"chatId":"c1","code":"forbidden"}})"));
    EXPECT_EQ(h.changes - before, 1);
    // Without a chat id there is nothing to remove, and c2 has to stay wanted.
    h.serverSends(frame(R"({"type":"subscription.rejected","data":{"code":"forbidden"}})"));
    EXPECT_EQ(h.rt().wantedChats().values(), std::vector<QString>{"c2"});
    h.socket().clearSent();
    h.serverSendsReady();
    EXPECT_EQ(h.socket().sent(), QStringList{SocketProtocol::subscribeChat("c2")});
}

TEST(RealtimeConnection, ServerConfirmsTheEndOfASubscription)
{
    RealtimeHarness h;
    h.connectReady();
    h.rt().subscribeToChat("c1");
    h.confirm("c1");
    const int before = h.changes;
    h.serverSends(frame(R"({"type":"subscription.confirmed","data":{"chatId":"c1","action":"unsubscribe"}})"));
    EXPECT_EQ(h.changes - before, 1);
    EXPECT_TRUE(h.rt().subscribedChats().isEmpty());
    // The client did not unsubscribe, so c1 stays wanted; it is the wanted set that gets sent on a
    // later ready frame.
    EXPECT_TRUE(h.rt().wantedChats().contains("c1"));
}

TEST(RealtimeConnection, LegacyAcknowledgementsConfirmAndEndSubscriptions)
{
    // Both spellings of the subscribe event confirm a chat. An acknowledgement for another chat,
    // for another event, or with the event or the data missing must leave c1 unconfirmed.
    const struct {
        const char *frame;
        bool confirmedAfter;
    } cases[] = {
        {R"({"type":"ack","event":"chat.subscribe","data":{"chatId":"c1"}})", true},
        {R"({"type":"ack","event":"subscribe","data":{"chatId":"c1"}})", true},
        {R"({"type":"ack","event":"chat.subscribe","data":{"chatId":"c9"}})", false},
        {R"({"type":"ack","event":"typing.start","data":{"chatId":"c1"}})", false},
        {R"({"type":"ack","data":{"chatId":"c1"}})", false},
        {R"({"type":"ack","event":"chat.subscribe"})", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame);
        // A new connection per case, so a confirmation from one case cannot leak into the next.
        RealtimeHarness h;
        h.connectReady();
        h.rt().subscribeToChat("c1");
        h.serverSends(frame(c.frame));
        EXPECT_EQ(h.rt().subscribedChats().contains("c1"), c.confirmedAfter);
    }
    for (const char *name : {"unsubscribe", "chat.unsubscribe"}) {
        SCOPED_TRACE(name);
        RealtimeHarness h;
        h.connectReady();
        h.rt().subscribeToChat("c1");
        h.confirm("c1");
        h.serverSends(QStringLiteral(R"({"type":"ack","event":"%1","data":{"chatId":"c1"}})").arg(name));
        EXPECT_FALSE(h.rt().subscribedChats().contains("c1"));
    }
}

TEST(RealtimeConnection, SendNeedsReadyAndAtMost16384Bytes)
{
    RealtimeHarness h;
    EXPECT_FALSE(h.rt().send(SocketProtocol::ping()));
    h.rt().start();
    EXPECT_FALSE(h.rt().send(SocketProtocol::ping())); // connecting
    h.serverSendsReady();
    // The limit is inclusive: 16384 bytes go out and one more is refused.
    EXPECT_TRUE(h.rt().send(frameOfSize(16'384)));
    EXPECT_FALSE(h.rt().send(frameOfSize(16'385)));
    // The refused frame did not reach the socket, and refusing it does not disturb the connection.
    EXPECT_EQ(h.socket().sent().size(), 1);
    EXPECT_EQ(h.status(), S::Ready);
}

TEST(RealtimeConnection, InboundFramesOver65536BytesAreDroppedButCountAsLife)
{
    RealtimeHarness h;
    h.transport->setMaxInboundBytes(1'000'000); // let the connection's own check decide
    h.connectReady();
    // The largest inbound frame still accepted, so the next size up marks the exact boundary.
    h.serverSends(frameOfSize(65'536));
    EXPECT_EQ(h.eventTypes.last(), "x");
    h.eventTypes.clear();

    h.clock.advance(70s);
    h.serverSends(frameOfSize(65'537)); // dropped, but the watchdog starts over
    EXPECT_TRUE(h.eventTypes.isEmpty());
    // By now 140 s have passed since the connection became ready, well over the 75 s the watchdog
    // allows. It is still up because the dropped frame came at 70 s, so the silence is just 70 s
    // long.
    h.clock.advance(70s);
    EXPECT_EQ(h.status(), S::Ready);
    EXPECT_EQ(h.socketCount(), 1);
}

TEST(RealtimeConnection, PingsAfter30SecondsOfSilenceOncePerQuietPeriod)
{
    RealtimeHarness h;
    h.connectReady();
    h.clock.advance(29s);
    EXPECT_TRUE(h.socket().sent().isEmpty());
    h.clock.advance(1s);
    EXPECT_EQ(h.socket().sent(), QStringList{SocketProtocol::ping()});
    // The silence now lasts 60 s, which is still short of the watchdog's 75 s, so the socket stays
    // open and a missing second ping is what gets tested.
    h.clock.advance(30s); // no answer: no second ping
    EXPECT_EQ(h.socket().sent().size(), 1);

    h.serverSends(frame(R"({"type":"pong"})")); // re-arms, and is not passed on
    EXPECT_EQ(h.eventTypes, QStringList{"connection.ready"});
    // The quiet period is counted from the pong at 60 s, so the second ping is due at 90 s.
    h.clock.advance(30s);
    EXPECT_EQ(h.socket().sent(), (QStringList{SocketProtocol::ping(), SocketProtocol::ping()}));
}

TEST(RealtimeConnection, WatchdogGivesUpASilentSocketAfter75Seconds)
{
    RealtimeHarness h;
    h.connectReady();
    h.clock.advance(74s);
    EXPECT_EQ(h.status(), S::Ready);
    h.clock.advance(1s);
    EXPECT_EQ(h.status(), S::Reconnecting);
    // Looks at the first connection by position, as this is the one the watchdog must close and
    // not merely abandon.
    EXPECT_TRUE(h.transport->connections().front()->closedByClient());
    // The harness draws the whole cap by default, so the delay is exactly the cap and can be
    // stepped through.
    EXPECT_EQ(h.untilNextTimer(), 1s); // first backoff cap after a ready socket
    h.clock.advance(1s);
    EXPECT_EQ(h.socketCount(), 2);
    EXPECT_EQ(h.status(), S::Connecting);
}

TEST(RealtimeConnection, BackoffCapsGrowToThirtySecondsAndResetOnReady)
{
    RealtimeHarness h;
    h.tickets->setMode(FakeWsTicketSource::Mode::Fail);
    h.rt().start();
    const Duration expected[] = {1s, 2s, 4s, 8s, 16s, 30s, 30s};
    for (const Duration delay : expected) {
        EXPECT_EQ(h.status(), S::Reconnecting);
        const int attempts = h.tickets->issueCount();
        // Stopping 1 ms short and then stepping over the edge pins each delay exactly; one long
        // step would also pass with a shorter delay.
        h.clock.advance(delay - 1ms);
        EXPECT_EQ(h.tickets->issueCount(), attempts);
        h.clock.advance(1ms);
        EXPECT_EQ(h.tickets->issueCount(), attempts + 1);
    }
    h.tickets->setMode(FakeWsTicketSource::Mode::Issue);
    // The eighth attempt has just failed as well, so one more full cap of 30 s has to pass before
    // the ticket source's new mode is used.
    h.clock.advance(30s);
    h.serverSendsReady();
    h.socket().closeFromServer(1001);
    EXPECT_EQ(h.status(), S::Reconnecting);
    // Back to 1 s from 30 s: reaching ready clears the count of failures, even though the socket
    // was closed right afterwards.
    EXPECT_EQ(h.untilNextTimer(), 1s);
}

TEST(RealtimeConnection, RetryDelaysAreJitteredWithinTheCap)
{
    RealtimeHarness h;
    const auto seeded = Backoff::seededRandom(7);
    h.draw = seeded;
    h.tickets->setMode(FakeWsTicketSource::Mode::Fail);
    h.rt().start();
    std::set<qint64> delays;
    for (int attempt = 0; attempt < 12; ++attempt) {
        const Duration delay = h.untilNextTimer();
        ASSERT_GE(delay, 0ms);
        // `attempt` counts the failures before this delay from zero, which is what capFor expects:
        // the delay after the first failure is at most 1 s.
        ASSERT_LE(delay, Backoff::capFor(attempt));
        delays.insert(delay.count());
        // Advances by whatever was drawn, which starts the next attempt; that one fails too and
        // sets the timer for the next round.
        h.clock.advance(delay);
    }
    EXPECT_GT(delays.size(), 8u); // drawn, not fixed
    // Thirteen draws: one after the failure of start() and one after each of the twelve retries.
    EXPECT_EQ(h.caps, (std::vector<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000,
                                           30000, 30000, 30000, 30000, 30000}));
}

TEST(RealtimeConnection, EachStepOfAnAttemptIsLimitedTo10Seconds)
{
    {
        SCOPED_TRACE("ticket");
        RealtimeHarness h;
        h.tickets->setMode(FakeWsTicketSource::Mode::Hold);
        h.rt().start();
        // One millisecond before the limit the attempt must still be waiting, so the limit is not
        // shorter than 10 s.
        h.clock.advance(9999ms);
        EXPECT_EQ(h.status(), S::FetchingTicket);
        h.clock.advance(1ms);
        EXPECT_EQ(h.status(), S::Reconnecting);
        h.tickets->releasePending(); // too late: ignored
        drainEventLoop();
        EXPECT_EQ(h.socketCount(), 0);
    }
    {
        SCOPED_TRACE("handshake");
        RealtimeHarness h;
        // The ticket is issued here but the handshake stays open, so this limit belongs to the
        // second step.
        h.transport->setMode(FakeSocketTransport::Mode::Hold);
        h.rt().start();
        EXPECT_EQ(h.transport->pendingCount(), 1);
        h.clock.advance(10s);
        EXPECT_EQ(h.status(), S::Reconnecting);
        EXPECT_EQ(h.transport->pendingCount(), 0); // the half-open socket was given up
    }
    {
        SCOPED_TRACE("ready");
        RealtimeHarness h;
        h.rt().start();
        h.clock.advance(9s);
        h.serverSends(frame(R"({"type":"hello"})")); // life, but not readiness
        // Ten seconds since the wait for readiness began but one since the last frame: other
        // frames must not extend this limit as they do the watchdog's.
        h.clock.advance(1s);
        EXPECT_EQ(h.status(), S::Reconnecting);
        EXPECT_TRUE(h.socket().closedByClient());
    }
}

TEST(RealtimeConnection, TicketThatExpiresWithinOneSecondIsAFailedAttempt)
{
    RealtimeHarness h;
    h.tickets->setLifetime(1s); // expires exactly at now + margin: not fresh
    h.rt().start();
    EXPECT_EQ(h.status(), S::Reconnecting);
    EXPECT_EQ(h.socketCount(), 0);
    // One millisecond more than the margin makes the ticket usable. The step of 1 s below is the
    // backoff after the first failure.
    h.tickets->setLifetime(1001ms);
    h.clock.advance(1s);
    EXPECT_EQ(h.status(), S::Connecting);
}

TEST(RealtimeConnection, RefusedSessionStopsRetryingUntilStartedAgain)
{
    RealtimeHarness h;
    h.tickets->setMode(FakeWsTicketSource::Mode::SessionInvalid);
    h.rt().start();
    EXPECT_EQ(h.status(), S::FailedAuth);
    EXPECT_EQ(h.sessionInvalidCalls, 1);
    EXPECT_EQ(h.clock.pendingTimers(), 0);
    // Losing and regaining the network wakes a connection that waits to reconnect, but it must not
    // revive one whose session was refused. The 60 s that follow outlast the longest backoff.
    h.network->setOnline(false);
    h.network->setOnline(true);
    h.clock.advance(60s);
    EXPECT_EQ(h.tickets->issueCount(), 1);

    h.tickets->setMode(FakeWsTicketSource::Mode::Issue);
    h.rt().start(); // after a revalidation that kept the session
    // A new start() leaves FailedAuth by way of the 1 s backoff and does not ask for a ticket at
    // once.
    EXPECT_EQ(h.status(), S::Reconnecting);
    h.clock.advance(1s);
    EXPECT_EQ(h.status(), S::Connecting);
}

// Close code 4003 means that access was revoked: it is reported once and ends the retries. The
// other codes, 4001 among them, and a loss without a code lead to a new socket after the backoff.
TEST(RealtimeConnection, CloseCodesDecideBetweenRetryAndRevokedAccess)
{
    {
        RealtimeHarness h;
        h.connectReady();
        h.socket().closeFromServer(4003);
        drainEventLoop();
        EXPECT_EQ(h.status(), S::FailedAuth);
        EXPECT_EQ(h.accessRevokedCalls, 1);
        EXPECT_EQ(h.clock.pendingTimers(), 0);
    }
    for (const std::optional<int> code : {std::optional<int>(1000), std::optional<int>(1011),
                                          std::optional<int>(4001), std::optional<int>()}) {
        SCOPED_TRACE(code.value_or(-1));
        RealtimeHarness h;
        h.connectReady();
        h.socket().closeFromServer(code);
        drainEventLoop();
        EXPECT_EQ(h.status(), S::Reconnecting);
        EXPECT_EQ(h.accessRevokedCalls, 0);
        h.clock.advance(1s);
        EXPECT_EQ(h.socketCount(), 2);
    }
}

TEST(RealtimeConnection, CloseWith4003AfterStopChangesNothing)
{
    RealtimeHarness h;
    h.connectReady();
    FakeSocketConnection &socket = h.socket();
    // Begun but not yet awaited, so the server's close arrives while the stop is still under way.
    // It must neither report revoked access nor replace Disconnected with FailedAuth.
    auto stopping = h.rt().stop();
    socket.closeFromServer(4003);
    test::waitFor(std::move(stopping));
    EXPECT_EQ(h.status(), S::Disconnected);
    EXPECT_EQ(h.accessRevokedCalls, 0);
}

TEST(RealtimeConnection, InvalidTicketErrorReconnectsOtherErrorsWaitForTheClose)
{
    RealtimeHarness h;
    h.rt().start();
    h.serverSends(frame(R"({"type":"connection.error","data":{"code":"workspace_gone"}})"));
    // An error with another code leaves the socket open and the attempt running.
    EXPECT_EQ(h.status(), S::Connecting);
    h.serverSends(frame(R"({"type":"connection.error","data":{"code":"invalid_ticket"}})"));
    EXPECT_EQ(h.status(), S::Reconnecting);
    EXPECT_TRUE(h.socket().closedByClient());
    // Both errors reach the subscribers, including the one that made the connection give up its
    // socket.
    EXPECT_EQ(h.eventTypes, (QStringList{"connection.error", "connection.error"}));
    h.clock.advance(1s);
    EXPECT_EQ(h.tickets->issueCount(), 2); // a fresh ticket
}

TEST(RealtimeConnection, SendThatRaisesRestartsTheSocket)
{
    RealtimeHarness h;
    h.connectReady();
    h.socket().setFailSends(true);
    // The exception from the socket does not reach the caller: send() returns false and the socket
    // is treated as lost, just like one closed by the server.
    EXPECT_FALSE(h.rt().send(SocketProtocol::ping()));
    EXPECT_EQ(h.status(), S::Reconnecting);
    EXPECT_TRUE(h.socket().closedByClient());
}

TEST(RealtimeConnection, LifecycleDetachSuspendsAndResumeReconnects)
{
    RealtimeHarness h;
    h.connectReady();
    h.lifecycle.setState(AppLifecycleState::Inactive); // desktop: nothing
    h.lifecycle.setState(AppLifecycleState::Hidden);
    EXPECT_EQ(h.status(), S::Ready);

    h.lifecycle.setState(AppLifecycleState::Detached);
    // Reconnecting stands for both waiting out a backoff and being suspended. The absence of
    // timers below is what tells the two apart.
    EXPECT_EQ(h.status(), S::Reconnecting);
    EXPECT_TRUE(h.socket().closedByClient());
    EXPECT_EQ(h.clock.pendingTimers(), 0); // no timer until a wake-up
    h.clock.advance(60s);
    EXPECT_EQ(h.socketCount(), 1);

    h.lifecycle.setState(AppLifecycleState::Resumed);
    // The last attempt began over a minute ago, so resuming starts a new one at once, without a
    // backoff.
    EXPECT_EQ(h.socketCount(), 2);
    EXPECT_EQ(h.status(), S::Connecting);
}

TEST(RealtimeConnection, HiddenSuspendsWhenAskedTo)
{
    RealtimeHarness h(/*suspendWhenHidden=*/true);
    h.connectReady();
    h.lifecycle.setState(AppLifecycleState::Hidden);
    EXPECT_EQ(h.status(), S::Reconnecting);
    // Moves past the first second after the last attempt; a wake-up within that second would not
    // start a new one.
    h.clock.advance(2s);
    h.lifecycle.setState(AppLifecycleState::Resumed);
    EXPECT_EQ(h.status(), S::Connecting);
}

TEST(RealtimeConnection, LifecycleIsObservedFromTheFirstStartOnly)
{
    RealtimeHarness h;
    // A state change before the first start() is not held against it: the connection below starts
    // normally although the app was last reported as detached.
    h.lifecycle.setState(AppLifecycleState::Detached); // not observed yet
    h.rt().start();
    EXPECT_EQ(h.status(), S::Connecting);
    h.rt().start();
    h.serverSendsReady();
    // Leaves Detached first, so that the next line is a real change of state, this time with the
    // connection listening.
    h.lifecycle.setState(AppLifecycleState::Resumed);
    h.lifecycle.setState(AppLifecycleState::Detached);
    EXPECT_EQ(h.status(), S::Reconnecting);
}

// The platform's connectivity backend loads when watched: a connection never started (signed out)
// leaves it unloaded.
TEST(RealtimeConnection, NetworkIsWatchedFromTheFirstStartOnly)
{
    RealtimeHarness h;
    EXPECT_EQ(h.network->watchCount(), 0);
    h.rt().start();
    EXPECT_EQ(h.network->watchCount(), 1);
    // A repeated start() must not watch a second time.
    h.rt().start();
    EXPECT_EQ(h.network->watchCount(), 1);
}

TEST(RealtimeConnection, NetworkLossSuspendsAndItsReturnWakesAfterTheThrottle)
{
    RealtimeHarness h;
    h.connectReady();
    h.network->setOnline(false);
    EXPECT_EQ(h.status(), S::Reconnecting);
    EXPECT_EQ(h.clock.pendingTimers(), 0);
    h.network->setOnline(true); // the last attempt started less than 1 s ago
    EXPECT_EQ(h.socketCount(), 1);
    // Lost again before the clock moves, so that the return one second later is the event that
    // wakes the connection.
    h.network->setOnline(false);
    h.clock.advance(1s);
    h.network->setOnline(true);
    EXPECT_EQ(h.socketCount(), 2);
}

TEST(RealtimeConnection, SuspendDuringAnAttemptReconnectsWhenItEnds)
{
    RealtimeHarness h;
    h.tickets->setMode(FakeWsTicketSource::Mode::Hold);
    h.rt().start();
    h.clock.advance(100ms);
    // The loss overtakes the held attempt, and the return comes 100 ms after that attempt began,
    // too soon for a new one. The wish to reconnect has to be remembered until the old attempt
    // ends.
    h.network->setOnline(false);
    h.network->setOnline(true); // within the throttle: nothing yet
    EXPECT_EQ(h.tickets->issueCount(), 1);
    // Set before the release, so the attempt that follows gets its ticket without help.
    h.tickets->setMode(FakeWsTicketSource::Mode::Issue);
    h.tickets->releasePending(); // the overtaken attempt ends, and a new one follows
    drainEventLoop();
    EXPECT_EQ(h.tickets->issueCount(), 2);
    EXPECT_EQ(h.status(), S::Connecting);
    // One socket for two tickets: the overtaken attempt's ticket was thrown away.
    EXPECT_EQ(h.socketCount(), 1);
}

TEST(RealtimeConnection, OnlyTheLatestAttemptReconnectsAfterASuspension)
{
    RealtimeHarness h;
    h.tickets->setMode(FakeWsTicketSource::Mode::Hold);
    h.rt().start();                 // attempt A
    test::waitFor(h.rt().stop());
    h.rt().start();                 // attempt B
    h.network->setOnline(false);    // suspends B: reconnect when it ends
    EXPECT_EQ(h.tickets->issueCount(), 2);
    h.tickets->releasePending();    // A ends: not the one that was suspended
    drainEventLoop();
    // The end of A must not be taken for the end of B. Otherwise a third ticket would be requested
    // while B is still waiting for its own.
    EXPECT_EQ(h.tickets->issueCount(), 2);
    EXPECT_EQ(h.status(), S::Reconnecting);
    h.tickets->setMode(FakeWsTicketSource::Mode::Issue);
    h.tickets->releasePending();    // B ends: the next attempt follows at once
    drainEventLoop();
    EXPECT_EQ(h.tickets->issueCount(), 3);
    EXPECT_EQ(h.status(), S::Connecting);
}

TEST(RealtimeConnection, AListenerMayStopTheConnectionFromItsHandler)
{
    RealtimeHarness h;
    // The handler calls stop() while the connection is still delivering the frame. It is spawned
    // because a plain signal handler cannot await, and the connection has to cope with being
    // stopped in the middle of its own emit.
    QObject::connect(&h.rt(), &RealtimeConnection::events, &h.rt(), [&](const SocketEvent &event) {
        if (event.type() == QLatin1String("workspace.left"))
            spawn(h.rt().stop());
    });
    h.connectReady();
    h.serverSends(frame(R"({"type":"workspace.left"})"));
    drainEventLoop();
    EXPECT_EQ(h.status(), S::Disconnected);
    EXPECT_EQ(h.clock.pendingTimers(), 0);
}

TEST(RealtimeConnection, AfterDisposeNothingIsDeliveredOrAnnounced)
{
    RealtimeHarness h;
    h.connectReady();
    // Kept so that late traffic can be played into the old socket after dispose().
    FakeSocketConnection &socket = h.socket();
    h.eventTypes.clear();
    const int changes = h.changes;
    h.rt().dispose();
    socket.receive(frame(R"({"type":"chat.message.created"})"));
    socket.closeFromServer(4003);
    // The object still exists after dispose(), so this call must be harmless and start nothing.
    h.rt().start();
    // Longer than the watchdog and the longest backoff, so a timer left behind would have fired
    // and shown up in the checks below.
    h.clock.advance(120s);
    drainEventLoop();
    EXPECT_TRUE(h.eventTypes.isEmpty());
    EXPECT_EQ(h.changes, changes);
    EXPECT_EQ(h.accessRevokedCalls, 0);
    EXPECT_EQ(h.socketCount(), 1);
    EXPECT_TRUE(socket.closedByClient());
}
