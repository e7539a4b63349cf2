#pragma once
// A realtime connection for benchmarks that feed its event stream themselves: a scripted
// transport, no session, nothing reaches a server.

#include "core/time/clock.h"
#include "fake_socket_transport.h"
#include "fake_ws_ticket_source.h"
#include "features/realtime/data/network_monitor.h"
#include "features/realtime/data/realtime_connection.h"

#include <memory>

namespace quillora::bench {

inline std::unique_ptr<RealtimeConnection> offlineRealtime(Clock &clock)
{
    RealtimeEnvironment environment;
    environment.transport = std::make_unique<FakeSocketTransport>();
    environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
    return std::make_unique<RealtimeConnection>(
        [] { return std::optional<QString>(); }, [] {}, [] {}, QUrl("wss://chat.example/ws"), false,
        std::make_unique<FakeWsTicketSource>(clock), clock, std::move(environment));
}

} // namespace quillora::bench
