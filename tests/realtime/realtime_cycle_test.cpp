// The whole realtime path over loopback: the real ticket client, HTTP client and QWebSocket
// against the fake workspace server, with the connection's timers on the fake clock.

#include "features/realtime/data/socket_url.h"
#include "live_realtime.h"
#include "log_capture.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

using S = RealtimeStatus;

} // namespace

// Follows one chat subscription across two sockets, so it covers both the first connect and the
// restoring of state after a server close.
TEST(RealtimeCycle, ConnectReadySubscribeEventServerCloseAndReconnect)
{
    LiveRealtime live;
    // The chat is asked for before start(), when there is no socket yet; the request has to be
    // kept and sent once the connection is ready.
    live.connection->subscribeToChat("c1");
    live.connection->start();
    ASSERT_TRUE(live.waitForStatus(S::Ready));
    ASSERT_TRUE(live.waitForConfirmed("c1"));
    ASSERT_EQ(live.realtime.tickets.size(), 1);
    const auto handshake = live.server.connection(1)->handshake;
    EXPECT_EQ(handshake.queryValue("ticket"), live.realtime.tickets[0].ticket);
    EXPECT_EQ(live.server.lastRequest("/v1/ws/ticket")->header("X-Workspace-Id"), "w1");

    live.realtime.publish("c1", "chat.message.created", Json::parse(R"({"messageId":"m1"})"));
    ASSERT_TRUE(runUntil([&] { return live.events.last().type() == "chat.message.created"; }));
    const SocketEvent &event = live.events.last();
    EXPECT_EQ(event.scopeId(), "c1");
    EXPECT_EQ(event.sequence(), 1);
    EXPECT_EQ(event.dataText("messageId"), "m1");

    live.server.closeConnection(1, 1001, QStringLiteral("going away"));
    ASSERT_TRUE(live.waitForStatus(S::Reconnecting));

    // Advancing by the whole cap fires the retry whatever shorter delay was drawn.
    live.clock.advance(1s); // the first backoff cap
    ASSERT_TRUE(live.waitForStatus(S::Ready));
    ASSERT_TRUE(live.waitForConfirmed("c1"));
    // The reconnect fetched a ticket of its own instead of presenting the first one again.
    EXPECT_EQ(live.realtime.tickets.size(), 2);
    // The test never subscribes again, so the connection itself repeated the command on socket 2.
    EXPECT_EQ(live.realtime.subscribedChats(2), QStringList{"c1"});
    live.realtime.publish("c1", "chat.message.created", Json::parse(R"({"messageId":"m2"})"));
    ASSERT_TRUE(runUntil([&] { return live.events.last().dataText("messageId") == "m2"; }));
    // The sequence runs on across sockets: this is the first event on connection 2, yet it is
    // number 2.
    EXPECT_EQ(live.events.last().sequence(), 2);
    EXPECT_EQ(live.accessRevoked, 0);
}

TEST(RealtimeCycle, PingsKeepTheSocketAndASilentServerIsGivenUp)
{
    LiveRealtime live;
    live.connection->start();
    ASSERT_TRUE(live.waitForStatus(S::Ready));
    live.clock.advance(30s);
    ASSERT_TRUE(runUntil([&] { return live.realtime.pings == 1; }));
    // The pong re-arms the ping for 30 s after its arrival.
    ASSERT_TRUE(runUntil([&] { return live.clock.nextDeadline() == live.clock.now() + 30s; }));

    live.server.setUnresponsive(true);
    live.clock.advance(30s); // ping: unanswered
    // The frame travels over a real socket while the clock is fake, so its arrival is awaited
    // before time moves on.
    ASSERT_TRUE(runUntil([&] { return live.realtime.commandsFrom(1, "ping").size() == 2; }));
    // Silence is counted from the pong, the last frame received: 30 s up to the ping plus 44 s
    // makes 74 s, one short of the limit.
    live.clock.advance(44s);
    EXPECT_EQ(live.connection->status(), S::Ready);
    live.clock.advance(1s); // 75 s without a frame
    EXPECT_EQ(live.connection->status(), S::Reconnecting);
    ASSERT_TRUE(live.server.waitForNoOpenConnection());
    EXPECT_EQ(live.server.connection(1)->closeCode, 1000);

    live.server.setUnresponsive(false);
    live.clock.advance(1s);
    ASSERT_TRUE(live.waitForStatus(S::Ready));
    EXPECT_EQ(live.server.connections().size(), 2);
}

TEST(RealtimeCycle, ServerCloseWith4003RevokesAccess)
{
    LiveRealtime live;
    live.connection->start();
    ASSERT_TRUE(live.waitForStatus(S::Ready));
    live.server.closeConnection(1, 4003, QStringLiteral("workspace access revoked"));
    ASSERT_TRUE(live.waitForStatus(S::FailedAuth));
    EXPECT_EQ(live.accessRevoked, 1);
    // A minute is far beyond the 1 s first retry, so a count still at 1 shows that FailedAuth
    // schedules no reconnect.
    live.clock.advance(60s);
    EXPECT_EQ(live.server.connections().size(), 1);
}

TEST(RealtimeCycle, NoLogLineCarriesTheTicketOrTheSocketAddress)
{
    // Declared before the connection, so it captures from construction on and is destroyed after
    // it.
    CapturedLog log;
    LiveRealtime live;
    // Only the first handshake is refused. Its ticket was already issued, which is why two tickets
    // exist at the end.
    live.server.failNext(QStringLiteral("/ws"), 401, QStringLiteral("invalid_ticket"));
    live.connection->start();
    ASSERT_TRUE(live.waitForStatus(S::Reconnecting)); // the refused handshake is logged
    live.clock.advance(1s);
    ASSERT_TRUE(live.waitForStatus(S::Ready));
    live.server.closeConnection(*live.server.lastConnectionId(), 4003, QStringLiteral("revoked"));
    ASSERT_TRUE(live.waitForStatus(S::FailedAuth)); // and so is the revoked access

    ASSERT_EQ(live.realtime.tickets.size(), 2);
    // Without this check the loop below would pass on an empty log.
    EXPECT_GE(log.lines().filter(QStringLiteral("quillora.realtime")).size(), 2);
    for (const QString &line : log.lines()) {
        SCOPED_TRACE(line.toStdString());
        for (const auto &ticket : live.realtime.tickets)
            EXPECT_FALSE(line.contains(ticket.ticket));
        EXPECT_FALSE(line.contains(QStringLiteral("ticket=")));
        EXPECT_FALSE(line.contains(QStringLiteral("ws://")));
    }
}
