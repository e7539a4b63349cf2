#pragma once
// The whole realtime path over loopback: the real ticket client, HTTP client and QWebSocket
// against the fake workspace server, with the connection's timers on the fake clock.

#include "core/net/qt_http_client.h"
#include "core/net/workspace_scoped_client.h"
#include "event_loop.h"
#include "fake_server.h"
#include "fake_server_realtime.h"
#include "features/realtime/data/socket_url.h"
#include "features/realtime/data/ws_ticket_api.h"
#include "realtime_harness.h"

#include <memory>
#include <optional>

namespace quillora::test {

struct LiveRealtime {
    // `socketUrl`: where the socket goes; the fake server's own /ws when none.
    explicit LiveRealtime(std::optional<QUrl> socketUrl = std::nullopt)
    {
        RealtimeEnvironment environment;
        environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
        environment.random = [](qint64 maxInclusive) { return maxInclusive; };
        connection = std::make_unique<RealtimeConnection>(
            [] { return std::optional<QString>(QStringLiteral("s1")); }, [] {},
            [this] { ++accessRevoked; }, socketUrl.value_or(socketUrlFor(server.baseUrl())), false,
            std::make_unique<WsTicketApi>(server.baseUrl(), http, clock), clock,
            std::move(environment));
        QObject::connect(connection.get(), &RealtimeConnection::events, connection.get(),
                         [this](const SocketEvent &event) { events.append(event); });
    }
    bool waitForStatus(RealtimeStatus status)
    {
        return runUntil([&] { return connection->status() == status; });
    }
    bool waitForConfirmed(const QString &chatId)
    {
        return runUntil([&] { return connection->subscribedChats().contains(chatId); });
    }

    FakeWorkspaceServer server;
    FakeClock clock;
    FakeRealtimeState &realtime = installRealtimeRoutes(server, clock);
    QtHttpClient inner;
    WorkspaceScopedClient http{inner, server.baseUrl(), [] { return std::optional<QString>("w1"); }};
    QList<SocketEvent> events;
    int accessRevoked = 0;
    std::unique_ptr<RealtimeConnection> connection; // goes first, before what it reports to
};

} // namespace quillora::test
