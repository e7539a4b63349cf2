#pragma once
// The realtime side of the fake workspace server: socket tickets and the /ws protocol.
//
//     FakeWorkspaceServer server;
//     FakeClock clock;
//     FakeRealtimeState &realtime = installRealtimeRoutes(server, clock);
//     realtime.acceptToken = [&](const QString &token) { return token == "s1"; };
//
// POST /v1/ws/ticket issues a one-use ticket (valid for `ticketLifetime` on the test's clock)
// to a request with an accepted "Authorization: Bearer <token>"; others get 401
// {"error":{"code":"invalid_session"}}.
//
// /ws checks the ticket of the handshake's query: a ticket that is unknown, used before or
// expired gets {"type":"connection.error","data":{"code":"invalid_ticket"}} and a close with
// 1008; a good one is spent and (unless `sendReadyOnConnect` is off) answered with
// {"type":"connection.ready"}. On an accepted socket the server answers "ping" with "pong",
// "chat.subscribe" and "chat.unsubscribe" with "subscription.confirmed" (or, for chats in
// `refusedChats`, "subscription.rejected" with the code "forbidden"; with `legacyAcks`, the
// older "ack" frame), records typing commands, and answers any other command with "error".
// server.setUnresponsive(true) makes it stop answering, which lets the client's watchdog fire.

#include "core/json/json.h"
#include "core/time/clock.h"
#include "fake_server.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace quillora::test {

struct FakeWsTicket {
    QString ticket;
    QString token;
    Instant expiresAt;
    bool used = false;
};

struct FakeRealtimeState {
    FakeWorkspaceServer *server = nullptr;
    Clock *clock = nullptr;

    // --- settings
    std::chrono::microseconds ticketLifetime = std::chrono::seconds(30);
    // Whether a session token may have a ticket; without one, any non-empty token may.
    std::function<bool(const QString &token)> acceptToken;
    bool sendReadyOnConnect = true;
    bool legacyAcks = false;
    QStringList refusedChats;

    // --- state
    QList<FakeWsTicket> tickets;
    QSet<int> acceptedConnections;         // sockets that came with a good ticket
    QHash<int, QStringList> subscriptions; // chats per socket, in the order subscribed
    QHash<QString, qint64> sequences;      // last sequence per chat
    int nextEvent = 1;
    int pings = 0;

    // --- inspection
    FakeWsTicket *ticket(const QString &value);
    QStringList subscribedChats(int connectionId) const;
    // The JSON commands a socket sent, optionally only those of one type.
    QList<Json> commandsFrom(int connectionId, const QString &type = {}) const;

    // --- driving
    void sendReady(int connectionId);
    // A chat event to every accepted socket subscribed to the chat, with the next sequence of
    // the chat; returns the envelope sent.
    Json publish(const QString &chatId, const QString &type, const Json &data = Json::object());
    // An envelope built elsewhere (the messages feed's chat events) to every accepted socket
    // subscribed to the chat, as it is.
    void deliverToChat(const QString &chatId, const Json &envelope);
    // An event of the account scope to every accepted open socket.
    Json broadcast(const QString &type, const Json &data = Json::object());
};

// Adds the ticket route and the /ws protocol; returns their state (kept in the server's typed
// state, so later calls return the same object without installing twice).
FakeRealtimeState &installRealtimeRoutes(FakeWorkspaceServer &server, Clock &clock);

} // namespace quillora::test
