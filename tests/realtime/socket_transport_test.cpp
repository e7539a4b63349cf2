// The QWebSocket transport against real sockets on loopback.

#include "core/async/subscriptions.h"
#include "core/net/qt_http_client.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "fake_server_realtime.h"
#include "features/realtime/data/qt_socket_connection.h"
#include "features/realtime/data/qt_socket_transport.h"
#include "features/realtime/data/socket_url.h"
#include "features/realtime/data/ws_ticket_api.h"
#include "features/realtime/domain/realtime_exception.h"
#include "realtime_harness.h"

#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// A bare WebSocket server that can also send binary frames.
class LocalSocketServer {
public:
    // NonSecureMode serves plain ws, so the loopback tests need no certificate.
    LocalSocketServer() : m_server(QStringLiteral("local"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system pick a free port; url() reads the chosen number back through
        // serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            while (m_server.hasPendingConnections()) {
                QWebSocket *socket = m_server.nextPendingConnection();
                // The caller owns a socket taken from nextPendingConnection(). Parenting it to
                // m_server ties its deletion to the server, since m_sockets holds only plain
                // pointers.
                socket->setParent(&m_server);
                // Recorded before the handler runs, so last() already refers to this socket inside
                // m_onConnect.
                m_sockets.append(socket);
                if (m_onConnect)
                    m_onConnect(*socket);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_server.serverPort())); }
    // Needs at least one accepted connection, because QList::last() must not be called on an empty
    // list. The tests wait with waitForConnection() first.
    QWebSocket &last() { return *m_sockets.last(); }
    // Turns true at the first accepted socket and stays true: sockets are not taken out of
    // m_sockets when they close, so this means "has connected", not "is connected".
    bool waitForConnection(int limitMs = 10'000)
    {
        return runUntil([this] { return !m_sockets.isEmpty(); }, limitMs);
    }
    // Set this before the client connects. The handler is looked up at each accept, and sockets
    // accepted earlier are not revisited.
    void onConnect(std::function<void(QWebSocket &)> handler) { m_onConnect = std::move(handler); }

private:
    QWebSocketServer m_server;
    QList<QWebSocket *> m_sockets;
    std::function<void(QWebSocket &)> m_onConnect;
};

// What a connection delivered; stops listening when it goes (the connection itself is deleted
// later, from the event loop).
struct Collected {
    QStringList frames;
    bool finished = false;
    // Declared last and so destroyed first: the slots write into frames and finished by reference,
    // and must be cut off while both still exist.
    Subscriptions links;
};

// The slots keep a reference to `into`, so it must stay at the same address for as long as its
// links live.
void collect(SocketConnection &connection, Collected &into)
{
    into.links += QObject::connect(&connection, &SocketConnection::frameReceived, &connection,
                                   [&into](const QString &text) { into.frames.append(text); });
    into.links += QObject::connect(&connection, &SocketConnection::finished, &connection,
                                   [&into] { into.finished = true; });
    // Comes after both connects: listening starts the delivery of held frames, and a signal
    // emitted with no slot attached would be lost.
    connection.listen();
}

// Makes a text of exactly `bytes` bytes in UTF-8 but one character fewer: 65,537 bytes are 65,535
// letters plus the 2-byte one, 65,536 characters. A limit that counted characters would let that
// text through. `bytes` must be at least 2.
QString textOfSize(qsizetype bytes)
{
    return QString(bytes - 2, QLatin1Char('a')) + QChar(0x0416); // the last character: 2 bytes
}

} // namespace

TEST(QtSocketTransport, DeliversTextFramesUpToTheLimitAndDropsTheRest)
{
    LocalSocketServer server;
    server.onConnect([](QWebSocket &socket) {
        // Sent at once: the client has not listened yet, so these are held for it.
        socket.sendTextMessage(QStringLiteral("first"));
        // Exactly at the limit, so it must be delivered: the bound is inclusive.
        socket.sendTextMessage(textOfSize(65'536));
        // One byte over the limit. It must disappear without ending the connection, since "last"
        // is still expected after it.
        socket.sendTextMessage(textOfSize(65'537));
        // The payload reads like a normal JSON event, so it is the binary frame type alone that
        // keeps it out.
        socket.sendBinaryMessage(QByteArray("{\"type\":\"binary\"}"));
    });
    QtSocketTransport transport;
    const SocketConnectionPtr connection = test::waitFor(transport.connect(server.url()));
    // Frames arrive in order: once the socket has taken the last one, all the others are held.
    bool lastArrived = false;
    // Watches the underlying socket directly. Calling listen() to learn what has arrived would
    // release the held frames and spoil the check on holding them.
    QWebSocket &socket = static_cast<QtSocketConnection &>(*connection).socket();
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                     [&lastArrived](const QString &text) { lastArrived = text == "last"; });
    ASSERT_TRUE(server.waitForConnection());
    // Sent only now that the hook above is connected, so its arrival cannot be missed.
    server.last().sendTextMessage(QStringLiteral("last"));
    ASSERT_TRUE(runUntil([&] { return lastArrived; }));

    Collected got;
    collect(*connection, got);
    EXPECT_TRUE(got.frames.isEmpty()); // handed over from the event loop, not inside listen()
    ASSERT_TRUE(runUntil([&] { return got.frames.contains(QStringLiteral("last")); }));
    EXPECT_EQ(got.frames, (QStringList{"first", textOfSize(65'536), "last"}));
    // No close code: the oversized and the binary frame were skipped while the connection stayed
    // open.
    EXPECT_FALSE(connection->closeCode());
}

TEST(QtSocketTransport, PlainWsToAnotherComputerIsRefusedBeforeConnecting)
{
    LocalSocketServer server;
    QUrl elsewhere = server.url();
    // The scheme and port stay as they were, so the host is the only reason left to refuse.
    elsewhere.setHost(QStringLiteral("workspace.example"));
    QtSocketTransport transport;
    bool refused = false;
    try {
        test::waitFor(transport.connect(elsewhere));
    } catch (const RealtimeException &error) {
        // The exact detail is compared, so a failure of another kind, such as a host name that
        // does not resolve, does not count as the refusal.
        refused = error.detail() == "plain http is refused for a host that is not loopback";
    }
    EXPECT_TRUE(refused);
    // Pending events run first, so a connection still on its way would be seen by the zero-length
    // wait below.
    drainEventLoop();
    EXPECT_FALSE(server.waitForConnection(0));
}

TEST(QtSocketTransport, TheSocketRefusesAFloodInsteadOfBufferingIt)
{
    LocalSocketServer server;
    QtSocketTransport transport;
    // Two bounds apply: a text of 65,537 to 262,144 bytes is received and then dropped, while one
    // above 262,144 is refused by the socket itself.
    EXPECT_EQ(transport.socketSizeCeiling(), 4 * 65'536);
    const SocketConnectionPtr connection = test::waitFor(transport.connect(server.url()));
    Collected got;
    collect(*connection, got);
    ASSERT_TRUE(server.waitForConnection());
    server.last().sendTextMessage(textOfSize(65'537)); // a little over: dropped quietly
    server.last().sendTextMessage(QStringLiteral("after"));
    // 4 * 65,536 + 1 = 262,145 bytes, one over the ceiling.
    server.last().sendTextMessage(textOfSize(4 * 65'536 + 1)); // past the ceiling: refused
    server.last().sendTextMessage(QStringLiteral("tail"));
    // Waits for either outcome. If the flood were let through, "tail" would arrive and the checks
    // below would fail at once, without running into the time limit.
    ASSERT_TRUE(runUntil([&] { return got.finished || got.frames.contains(QStringLiteral("tail")); }));
    EXPECT_TRUE(got.finished);
    // "after" shows that the first oversized text left the connection usable; the missing "tail"
    // shows that the second one ended it.
    EXPECT_EQ(got.frames, QStringList{"after"});
    EXPECT_EQ(connection->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
}

TEST(QtSocketTransport, ServerCloseFinishesWithItsCodeAndCloseStillCompletes)
{
    LocalSocketServer server;
    QtSocketTransport transport;
    const SocketConnectionPtr connection = test::waitFor(transport.connect(server.url()));
    Collected got;
    collect(*connection, got);
    ASSERT_TRUE(server.waitForConnection());
    server.last().sendTextMessage(QStringLiteral("bye"));
    // 4003 lies in the 4000-4999 range that the WebSocket protocol leaves to applications, so it
    // can only have come from this call.
    server.last().close(QWebSocketProtocol::CloseCode(4003), QStringLiteral("revoked"));
    ASSERT_TRUE(runUntil([&] { return got.finished; }));
    // A frame sent just before the close is still delivered.
    EXPECT_EQ(got.frames, QStringList{"bye"});
    EXPECT_EQ(connection->closeCode(), 4003);
    // The closing handshake is already over here. close() must complete all the same, and must not
    // replace the server's code with its own.
    test::waitFor(connection->close());
    EXPECT_EQ(connection->closeCode(), 4003);
    // Sending after the end throws, so the caller learns that the text was not sent.
    EXPECT_THROW(connection->send(QStringLiteral("late")), RealtimeException);
}

TEST(QtSocketTransport, ClientCloseSendsTheNormalCode)
{
    LocalSocketServer server;
    QtSocketTransport transport;
    const SocketConnectionPtr connection = test::waitFor(transport.connect(server.url()));
    ASSERT_TRUE(server.waitForConnection());
    QWebSocket &peer = server.last();
    QString received;
    QObject::connect(&peer, &QWebSocket::textMessageReceived, &peer,
                     [&received](const QString &text) { received = text; });
    connection->send(QStringLiteral("hello"));
    // One message makes the round first, so the close below acts on a connection proven to work.
    ASSERT_TRUE(runUntil([&] { return !received.isEmpty(); }));
    test::waitFor(connection->close());
    EXPECT_TRUE(connection->isFinished());
    // The client can be finished before the server has handled the close frame, so the server's
    // side is waited for separately.
    ASSERT_TRUE(runUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(peer.closeCode(), QWebSocketProtocol::CloseCodeNormal);
}

TEST(QtSocketTransport, FailedHandshakesNameTheFailureButNeverTheAddress)
{
    FakeWorkspaceServer server;
    // The next request to /ws gets an HTTP 401 in place of the upgrade, so the handshake fails
    // with a server that did answer.
    server.failNext(QStringLiteral("/ws"), 401, QStringLiteral("invalid_ticket"));
    QUrl refusedUrl = socketUrlWithTicket(server.wsUrl(), QStringLiteral("secret-ticket"));

    // Listening and closing at once yields a port that nobody serves, so the connection attempt is
    // turned down.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = closed.serverPort();
    closed.close();
    QUrl nobodyUrl = socketUrlWithTicket(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort)), QStringLiteral("secret-ticket"));

    QtSocketTransport transport;
    for (const QUrl &url : {refusedUrl, nobodyUrl}) {
        try {
            test::waitFor(transport.connect(url));
            ADD_FAILURE() << "handshake did not fail";
        } catch (const RealtimeException &error) {
            EXPECT_EQ(error.message(), "Не удалось подключиться");
            EXPECT_TRUE(error.detail().startsWith("socket handshake failed: ")) << error.detail().toStdString();
            // The ticket travels in the URL's query, so an error text that quoted the URL would
            // expose it. toString() is checked because it joins the message and the detail.
            EXPECT_FALSE(error.toString().contains("secret-ticket"));
            EXPECT_FALSE(error.toString().contains("127.0.0.1"));
        }
    }
}

TEST(QtSocketTransport, AbortGivesUpAHandshakeThatNeverAnswers)
{
    QTcpServer silent; // takes the TCP connection and never answers the upgrade
    silent.listen(QHostAddress::LocalHost, 0);
    QtSocketTransport transport;
    auto abort = std::make_shared<HttpAbortSignal>();
    // Not awaited yet: the handshake has to be still running when abort() is called.
    auto connecting = transport.connect(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(silent.serverPort())), abort);
    // An accepted TCP connection shows that the client has got as far as the upgrade request, the
    // stage this test is about.
    ASSERT_TRUE(runUntil([&] { return silent.hasPendingConnections(); }));
    QTcpSocket *peer = silent.nextPendingConnection();
    abort->abort();
    EXPECT_THROW(test::waitFor(std::move(connecting)), RealtimeException);
    // The abort must also close the TCP connection, not just fail the waiting task.
    EXPECT_TRUE(runUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}

TEST(FakeRealtimeServer, TicketsAreSingleUseAndShortLived)
{
    FakeWorkspaceServer server;
    FakeClock clock;
    FakeRealtimeState &realtime = installRealtimeRoutes(server, clock);
    QtHttpClient http;
    WsTicketApi api(server.baseUrl(), http, clock);
    QtSocketTransport transport;

    // Returns an open connection even for a bad ticket: the fake server completes the handshake
    // and reports the refusal inside the socket.
    auto connectWith = [&](const QString &ticket) {
        return test::waitFor(transport.connect(socketUrlWithTicket(socketUrlFor(server.baseUrl()), ticket)));
    };
    const WsTicket first = test::waitFor(api.issue(QStringLiteral("s1")));
    const SocketConnectionPtr good = connectWith(first.ticket);
    Collected fromGood;
    collect(*good, fromGood);
    ASSERT_TRUE(runUntil([&] { return !fromGood.frames.isEmpty(); }));
    EXPECT_EQ(fromGood.frames.first(), R"({"type":"connection.ready"})");
    EXPECT_TRUE(realtime.ticket(first.ticket)->used);

    const WsTicket stale = test::waitFor(api.issue(QStringLiteral("s1")));
    // Tickets last 30 seconds, so this lands exactly on the expiry. A ticket is already dead at
    // that moment, not only after it.
    clock.advance(30s);
    // A spent ticket, one that expired unused and one that was never issued all get the same
    // answer.
    for (const QString &ticket : {first.ticket, stale.ticket, QStringLiteral("made-up")}) {
        const SocketConnectionPtr refused = connectWith(ticket);
        Collected fromRefused;
        collect(*refused, fromRefused);
        ASSERT_TRUE(runUntil([&] { return fromRefused.finished; }));
        EXPECT_EQ(fromRefused.frames,
                  QStringList{R"({"type":"connection.error","data":{"code":"invalid_ticket"}})"});
        // 1008 is the protocol's code for a policy violation.
        EXPECT_EQ(refused->closeCode(), 1008);
    }
    // Only the first connection counts as accepted; the three refused ones were opened but not let
    // in.
    EXPECT_EQ(realtime.acceptedConnections.size(), 1);
}
