// The fake workspace server itself, exercised through the real HTTP client and a QWebSocket.

#include "core/net/api_conventions.h"
#include "core/net/qt_http_client.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "pending.h"

#include <QWebSocket>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// Typed state that the server keeps for a test: stateOf<ChatState>() hands the route and the test
// body the same object, which starts out empty.
struct ChatState {
    QStringList created;
};

// Not a coroutine itself: it turns the body into bytes and passes on the task of sendRequest, so
// `body` may be a temporary. The client and the clock have to live until that task is done.
QCoro::Task<HttpResponse> post(HttpClient &client, Clock &clock, const QUrl &url, const Json &body)
{
    return sendRequest(client,
                       HttpRequest{.method = "POST",
                                   .url = url,
                                   .headers = apiHeaders({.jsonBody = JsonContentType::Plain}),
                                   .body = writeCompactBytes(body)},
                       clock);
}

} // namespace

TEST(FakeServer, RoutesStateAndLog)
{
    FakeWorkspaceServer server;
    // The routes read this JSON when a request comes in, not when they are registered, which is
    // why the GET below sees the c2 that the POST appended.
    server.state()["chats"] = Json::array({"c1"});
    server.on("POST", "/v1/chats", [&server](const FakeRequest &request) {
        const QString title = requiredString(request.jsonBody(), "title", "no title");
        server.stateOf<ChatState>().created.append(title);
        server.state()["chats"].push_back(toStd(title));
        return FakeResponse::json({{"id", toStd(title)}}, 201);
    });
    server.on("GET", "/v1/chats", [&server](const FakeRequest &) {
        return FakeResponse::json({{"items", server.state()["chats"]}});
    });
    // A later registration overrides an earlier one for what both match.
    server.on("GET", "/v1/chats/:id", [](const FakeRequest &) { return FakeResponse::json({}); });
    // The earlier handler answers {} for the same pattern, so the id expected below can come only
    // from this one.
    server.on("GET", "/v1/chats/:id", [](const FakeRequest &request) {
        return FakeResponse::json({{"id", toStd(request.param("id"))}});
    });

    QtHttpClient client;
    FakeClock clock;
    EXPECT_EQ(test::waitFor(post(client, clock, server.url("/v1/chats"), {{"title", "c2"}})).status, 201);
    // The query takes no part in choosing the route: /v1/chats?limit=5 is answered by the
    // /v1/chats handler, and the log keeps limit apart from the path.
    const HttpResponse list =
        test::waitFor(sendRequest(client, HttpRequest{.url = server.url("/v1/chats?limit=5")}, clock));
    EXPECT_EQ(decodeJsonObject(list), Json({{"items", {"c1", "c2"}}}));
    // %2F is decoded after the path is split, so this is one :id with the value "c/3" and not two
    // segments that would miss the route.
    const HttpResponse one =
        test::waitFor(sendRequest(client, HttpRequest{.url = server.url("/v1/chats/c%2F3")}, clock));
    EXPECT_EQ(decodeJsonObject(one), Json({{"id", "c/3"}}));

    EXPECT_EQ(server.stateOf<ChatState>().created, QStringList{"c2"});
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requestCount("/v1/chats", "POST"), 1);
    EXPECT_EQ(server.requestCount("/v1/chats/*"), 3);
    const FakeRequest &created = server.requests()[0];
    EXPECT_EQ(created.method, "POST");
    EXPECT_EQ(created.jsonBody(), Json({{"title", "c2"}}));
    EXPECT_EQ(created.header("content-type"), "application/json");
    EXPECT_EQ(server.requests()[1].query, (QueryList{{"limit", "5"}}));
    // rawPath keeps the encoding as it was sent, for tests that care how an identifier travelled.
    EXPECT_EQ(server.requests()[2].rawPath, "/v1/chats/c%2F3");
}

TEST(FakeServer, FaultSwitches)
{
    FakeWorkspaceServer server;
    server.on("GET", "/v1/items/:id", [](const FakeRequest &request) {
        return FakeResponse::json({{"id", toStd(request.param("id"))}});
    });
    QtHttpClient client;
    FakeClock clock;
    auto get = [&](const QString &path) {
        return sendRequest(client, HttpRequest{.url = server.url(path)}, clock);
    };

    // The fault goes before the route without replacing it, so the second request for the same
    // path gets the normal answer.
    server.failNext("/v1/items/:id", 503, QStringLiteral("maintenance"));
    const HttpResponse failed = test::waitFor(get("/v1/items/a"));
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(errorCodeOf(failed.body), "maintenance");
    EXPECT_EQ(test::waitFor(get("/v1/items/a")).status, 200); // only the next one

    // Held requests are answered in the order released, by the route as it is then.
    server.hold("/v1/items/*");
    Pending<HttpResponse> first(get("/v1/items/1"));
    Pending<HttpResponse> second(get("/v1/items/2"));
    // Both requests must have reached the server before one is released; until then there may be
    // nothing to release.
    ASSERT_TRUE(server.waitForHeld(2));
    EXPECT_FALSE(first.isDone());
    // Armed while the request is already waiting, and still applied, because the answer is made at
    // release and not on arrival.
    server.failNext("/v1/items/2", 409, QStringLiteral("conflict"));
    // The log includes requests that are still held, so the path to release can be taken from it.
    const QString secondPath = server.requests().constLast().path;
    ASSERT_TRUE(server.releaseNext(secondPath));
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(second.value()->status, 409);
    EXPECT_FALSE(first.isDone());
    // Without a path this answers whatever is still held and also lifts the hold, as the request
    // for item 3 shows.
    server.release();
    ASSERT_TRUE(first.waitDone());
    EXPECT_EQ(first.value()->status, 200);
    EXPECT_EQ(test::waitFor(get("/v1/items/3")).status, 200); // no longer held

    // A dropped request gets no HTTP answer at all, so it surfaces as an exception and not as a
    // status.
    server.dropAll("/v1/items/4");
    Pending<HttpResponse> dropped(get("/v1/items/4"));
    ASSERT_TRUE(dropped.waitDone());
    EXPECT_TRUE(dropped.errorAs<TransportException>());
}

TEST(FakeServer, WebSocketOnTheSamePort)
{
    FakeWorkspaceServer server;
    EXPECT_EQ(server.wsUrl().port(), server.baseUrl().port());
    // Registered before the socket opens, because the greeting is sent as soon as a connection is
    // made.
    server.onConnected([](FakeWorkspaceServer &s, const FakeWorkspaceServer::WsConnection &c) {
        s.sendJson(c.id, {{"type", "connection.ready"}});
    });
    server.onFrame([](FakeWorkspaceServer &s, const FakeWorkspaceServer::WsFrame &frame) {
        // A frame that is not JSON has no json value and is passed over; one without a type
        // compares as an empty string.
        if (frame.json && frame.json->value("type", "") == "ping")
            s.sendJson(frame.connectionId, {{"type", "pong"}});
    });

    QWebSocket socket;
    QStringList received;
    QObject::connect(&socket, &QWebSocket::textMessageReceived,
                     [&](const QString &text) { received.append(text); });
    QUrl url = server.wsUrl();
    url.setQuery(QStringLiteral("ticket=tk-1"));
    socket.open(url);
    ASSERT_TRUE(server.waitForConnections(1));
    // The server can count the connection before its first frame has reached the client, so the
    // greeting needs a wait of its own.
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], R"({"type":"connection.ready"})");
    const auto *connection = server.connection(*server.lastConnectionId());
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->handshake.path, "/ws");
    EXPECT_EQ(connection->handshake.queryValue("ticket"), "tk-1");
    // The handshake is logged like an ordinary request as well, so its ticket can be checked
    // without a connection.
    EXPECT_EQ(server.lastRequest("/ws")->queryValue("ticket"), "tk-1");

    socket.sendTextMessage(R"({"type":"ping"})");
    ASSERT_TRUE(runUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1], R"({"type":"pong"})");

    // From here frames are still received and logged, but the ping gets no pong. waitForFrames(2)
    // counts the earlier ping too, and draining the loop gives a wrongly sent reply the chance to
    // show up before the size is compared.
    server.setUnresponsive(true);
    socket.sendTextMessage(R"({"type":"ping"})");
    ASSERT_TRUE(server.waitForFrames(2));
    drainEventLoop();
    EXPECT_EQ(received.size(), 2);
    EXPECT_EQ(server.receivedFrames()[1].json, Json({{"type", "ping"}}));

    // Being unresponsive silences the frame handler and not the test: a frame sent by hand still
    // reaches the client.
    server.sendFrame(QStringLiteral("hello"));
    ASSERT_TRUE(runUntil([&] { return received.size() == 3; }));

    server.closeConnection(connection->id, 4001, QStringLiteral("ticket expired"));
    ASSERT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(int(socket.closeCode()), 4001); // not a named CloseCode: compare as a number
    EXPECT_EQ(server.openConnectionCount(), 0);
    // A closed connection keeps its record and close code, although it no longer counts as open.
    // Ids start at 1.
    EXPECT_EQ(server.connection(1)->closeCode, 4001);
}

TEST(FakeServer, WebSocketClosedByTheClientAndRefusedHandshakes)
{
    FakeWorkspaceServer server;
    QWebSocket socket;
    socket.open(server.wsUrl());
    ASSERT_TRUE(server.waitForConnections(1));
    socket.close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("bye"));
    ASSERT_TRUE(server.waitForNoOpenConnection());
    // 1000 is the normal close code, here chosen by the client; the record holds the code
    // whichever side closed.
    EXPECT_EQ(server.connection(1)->closeCode, 1000);

    // The fault also applies to the upgrade request, which is then answered with HTTP 401 instead
    // of becoming a WebSocket.
    server.failNext("/ws", 401, QStringLiteral("ticket_invalid"));
    QWebSocket refused;
    bool failed = false;
    // Either signal is enough to end the wait. The overload has to be named because QWebSocket has
    // a getter called error besides the signal.
    QObject::connect(&refused, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), [&] { failed = true; });
    QObject::connect(&refused, &QWebSocket::disconnected, [&] { failed = true; });
    refused.open(server.wsUrl());
    ASSERT_TRUE(runUntil([&] { return failed; }));
    // A refused handshake leaves no connection record but does appear in the request log: one
    // connection, two requests to /ws.
    EXPECT_EQ(server.connections().size(), 1);
    EXPECT_EQ(server.requestCount("/ws"), 2);
}
