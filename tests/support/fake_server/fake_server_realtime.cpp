/*
 * Tickets issued over HTTP are spent when a socket connects, and that admits the socket to the
 * command handler and to event delivery. The ticket route, the connection handler and the frame
 * handler share one FakeRealtimeState kept by the server, which tests also use to change settings
 * and push events. Handlers read the settings on each request, so a test may change them after
 * installing. Event times and ticket expiry both come from the injected clock.
 */
#include "fake_server_realtime.h"

#include "core/time/instant.h"

#include <QUuid>

namespace quillora::test {

namespace {

// Named apart from the other route files' markers: the server keys its typed state by type,
// and types of anonymous namespaces in different files can share one type name.
struct RealtimeRoutesInstalled {
    // Set by the first install, so that later calls skip registering the handlers again.
    bool done = false;
};

std::optional<QString> nonEmptyBearerOf(const FakeRequest &request)
{
    // The prefix is 7 bytes long, so a header of 7 or fewer carries no token; "Bearer s1" has 9
    // and yields "s1".
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer ") || header.size() <= 7)
        return std::nullopt;
    return QString::fromUtf8(header.mid(7));
}

Json frame(const char *type)
{
    Json out = Json::object();
    out["type"] = type;
    return out;
}

Json chatData(const QString &chatId)
{
    Json data = Json::object();
    data["chatId"] = toStd(chatId);
    return data;
}

} // namespace

// Finds used and expired tickets too, so the caller has to check both. The pointer refers into the
// list and must not be kept across an append.
FakeWsTicket *FakeRealtimeState::ticket(const QString &value)
{
    for (auto &ticket : tickets) {
        if (ticket.ticket == value)
            return &ticket;
    }
    return nullptr;
}

QStringList FakeRealtimeState::subscribedChats(int connectionId) const
{
    // A socket that never subscribed gives an empty list, and asking does not create an entry for
    // it.
    return subscriptions.value(connectionId);
}

QList<Json> FakeRealtimeState::commandsFrom(int connectionId, const QString &type) const
{
    QList<Json> out;
    for (const auto &received : server->framesFrom(connectionId)) {
        if (!received.json)
            continue;
        if (type.isEmpty() || lenientString(*received.json, "type") == type)
            out.append(*received.json);
    }
    return out;
}

void FakeRealtimeState::sendReady(int connectionId)
{
    server->sendJson(connectionId, frame("connection.ready"));
}

// Numbers, stamps and delivers one chat event. The sequence advances even if nobody is subscribed,
// which lets a test create a gap. Publishing to c1, c1 and c2 on fresh state gives evt-1 with
// sequence 1, evt-2 with sequence 2 and evt-3 with sequence 1.
Json FakeRealtimeState::publish(const QString &chatId, const QString &type, const Json &data)
{
    Json event = Json::object();
    event["type"] = toStd(type);
    event["id"] = toStd(QStringLiteral("evt-%1").arg(nextEvent++));
    event["sequence"] = ++sequences[chatId];
    event["version"] = 1;
    event["occurredAt"] = toStd(formatIso8601(clock->now()));
    Json scope = Json::object();
    scope["type"] = "chat";
    scope["id"] = toStd(chatId);
    event["scope"] = scope;
    event["data"] = data;
    deliverToChat(chatId, event);
    return event;
}

void FakeRealtimeState::deliverToChat(const QString &chatId, const Json &envelope)
{
    // Closed sockets keep their accepted id and subscriptions, so the open check is what keeps
    // them out.
    for (const auto &connection : server->connections()) {
        if (connection.open && acceptedConnections.contains(connection.id)
            && subscriptions.value(connection.id).contains(chatId))
            server->sendJson(connection.id, envelope);
    }
}

// Shares the evt- counter with publish but carries no sequence and no scope id, and it ignores
// subscriptions.
Json FakeRealtimeState::broadcast(const QString &type, const Json &data)
{
    Json event = Json::object();
    event["type"] = toStd(type);
    event["id"] = toStd(QStringLiteral("evt-%1").arg(nextEvent++));
    event["version"] = 1;
    event["occurredAt"] = toStd(formatIso8601(clock->now()));
    Json scope = Json::object();
    scope["type"] = "account";
    event["scope"] = scope;
    event["data"] = data;
    for (const auto &connection : server->connections()) {
        if (connection.open && acceptedConnections.contains(connection.id))
            server->sendJson(connection.id, event);
    }
    return event;
}

FakeRealtimeState &installRealtimeRoutes(FakeWorkspaceServer &server, Clock &clock)
{
    FakeRealtimeState &realtime = server.stateOf<FakeRealtimeState>();
    // Set before the installed check, so a second call with another clock also redirects the
    // handlers already registered.
    realtime.server = &server;
    realtime.clock = &clock;
    RealtimeRoutesInstalled &installed = server.stateOf<RealtimeRoutesInstalled>();
    if (installed.done)
        return realtime;
    installed.done = true;
    FakeRealtimeState *state = &realtime;

    server.on("POST", QStringLiteral("/v1/ws/ticket"), [state](const FakeRequest &request) {
        const std::optional<QString> token = nonEmptyBearerOf(request);
        const bool accepted = token && (state->acceptToken ? state->acceptToken(*token) : true);
        if (!accepted)
            return FakeResponse::error(401, QStringLiteral("invalid_session"));
        FakeWsTicket ticket;
        ticket.ticket = QStringLiteral("wst-") + QUuid::createUuid().toString(QUuid::Id128);
        ticket.token = *token;
        // The end is exclusive: with the default lifetime, a ticket issued at second 100 is
        // refused from second 130 on.
        ticket.expiresAt = state->clock->now() + state->ticketLifetime;
        state->tickets.append(ticket);
        Json reply = Json::object();
        reply["ticket"] = toStd(ticket.ticket);
        reply["expiresAt"] = toStd(formatIso8601(ticket.expiresAt));
        return FakeResponse::json(reply);
    });

    server.onConnected([state](FakeWorkspaceServer &server,
                               const FakeWorkspaceServer::WsConnection &connection) {
        const QString value = connection.handshake.queryValue(QStringLiteral("ticket")).value_or(QString());
        FakeWsTicket *ticket = state->ticket(value);
        if (!ticket || ticket->used || state->clock->now() >= ticket->expiresAt) {
            Json error = frame("connection.error");
            Json data = Json::object();
            data["code"] = "invalid_ticket";
            error["data"] = data;
            // The error frame goes out before the close so that the client can read the code.
            server.sendJson(connection.id, error);
            server.closeConnection(connection.id, 1008, QStringLiteral("invalid ticket"));
            return;
        }
        // Spent before anything is sent, so a reconnect needs a new ticket.
        ticket->used = true;
        state->acceptedConnections.insert(connection.id);
        if (state->sendReadyOnConnect)
            state->sendReady(connection.id);
    });

    server.onFrame([state](FakeWorkspaceServer &server, const FakeWorkspaceServer::WsFrame &received) {
        const int id = received.connectionId;
        // Frames that are not JSON, or come from a socket whose ticket was refused, are dropped
        // without an answer.
        if (!state->acceptedConnections.contains(id) || !received.json)
            return;
        const QString type = lenientString(*received.json, "type").value_or(QString());
        const QString chatId = lenientString(*received.json, "chatId").value_or(QString());
        if (type == QLatin1String("ping")) {
            ++state->pings;
            server.sendJson(id, frame("pong"));
        } else if (type == QLatin1String("chat.subscribe")
                   || type == QLatin1String("chat.unsubscribe")) {
            const bool subscribe = type == QLatin1String("chat.subscribe");
            // Only subscribing can be refused. Unsubscribing from a refused chat is confirmed as
            // usual, and a subscription made before the chat was refused stays in place.
            if (subscribe && state->refusedChats.contains(chatId)) {
                Json reply = frame("subscription.rejected");
                Json data = chatData(chatId);
                data["code"] = "forbidden";
                reply["data"] = data;
                server.sendJson(id, reply);
                return;
            }
            QStringList &chats = state->subscriptions[id];
            // Removing first keeps each chat at most once and moves a repeated one to the end:
            // subscribing to a while holding a, b leaves b, a.
            chats.removeAll(chatId);
            if (subscribe)
                chats.append(chatId);
            Json reply;
            if (state->legacyAcks) {
                reply = frame("ack");
                // The older frame names the command in "event", where the newer one puts a short
                // action inside "data".
                reply["event"] = toStd(type);
                reply["data"] = chatData(chatId);
            } else {
                reply = frame("subscription.confirmed");
                Json data = chatData(chatId);
                data["action"] = subscribe ? "subscribe" : "unsubscribe";
                reply["data"] = data;
            }
            server.sendJson(id, reply);
        } else if (type == QLatin1String("typing.start") || type == QLatin1String("typing.stop")) {
            // recorded in the frame log; nothing to answer
        } else {
            Json reply = frame("error");
            // The code sits at the top level here, not inside "data" as in the rejection.
            reply["code"] = "unknown_command";
            server.sendJson(id, reply);
        }
    });
    return realtime;
}

} // namespace quillora::test
