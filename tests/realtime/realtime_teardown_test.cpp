// The realtime connection destroyed (not only disposed) in the middle of each of its waits:
// for the ticket, for the handshake, for "connection.ready" and for the socket to close. What
// was in flight ends without touching the destroyed connection (the run under
// AddressSanitizer shows any use of freed memory), and no socket is left open.

#include "live_realtime.h"
#include "pending.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

TEST(RealtimeTeardown, DestroyedWhileTheTicketIsFetchedItNeverOpensASocket)
{
    LiveRealtime live;
    live.server.hold(QStringLiteral("/v1/ws/ticket"));
    live.connection->start();
    ASSERT_TRUE(live.server.waitForHeld(1));

    live.connection.reset();
    live.server.release();
    ASSERT_TRUE(runUntil([&] { return live.inner.inFlightCount() == 0; }));
    drain();
    EXPECT_TRUE(live.server.connections().isEmpty());
    EXPECT_TRUE(live.events.isEmpty());
}

TEST(RealtimeTeardown, DestroyedDuringTheHandshakeItDropsTheHalfOpenSocket)
{
    QTcpServer silent; // takes the TCP connection and never answers the upgrade
    silent.listen(QHostAddress::LocalHost, 0);
    LiveRealtime live(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(silent.serverPort())));
    live.connection->start();
    ASSERT_TRUE(runUntil([&] { return silent.hasPendingConnections(); }));
    QTcpSocket *peer = silent.nextPendingConnection();

    live.connection.reset();
    live.clock.advance(RealtimeConnection::kConnectTimeout);
    EXPECT_TRUE(runUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}

TEST(RealtimeTeardown, DestroyedWhileWaitingForReadyItClosesTheSocket)
{
    LiveRealtime live;
    live.realtime.sendReadyOnConnect = false;
    live.connection->start();
    ASSERT_TRUE(live.server.waitForConnections(1));

    live.connection.reset();
    ASSERT_TRUE(live.server.waitForNoOpenConnection());
    EXPECT_EQ(live.server.connection(1)->closeCode, 1000);
    live.realtime.sendReady(1); // too late: nobody hears it
    drain();
    EXPECT_TRUE(live.events.isEmpty());
}

TEST(RealtimeTeardown, DestroyedWhileStoppingTheStopStillCompletes)
{
    LiveRealtime live;
    live.connection->start();
    ASSERT_TRUE(live.waitForStatus(RealtimeStatus::Ready));

    Pending<> stopping(live.connection->stop());
    live.connection.reset();
    ASSERT_TRUE(stopping.waitDone());
    EXPECT_TRUE(stopping.succeeded());
    ASSERT_TRUE(live.server.waitForNoOpenConnection());
    EXPECT_EQ(live.server.connection(1)->closeCode, 1000);
}
