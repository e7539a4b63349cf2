/*
 * Drives a RealtimeConnection by hand, with fakes in place of its socket, tickets, network,
 * lifecycle and clock. The constructor hands the transport, network and ticket fakes over to the
 * connection and keeps raw pointers to them, while callbacks and signal handlers record what the
 * connection does in plain fields. A test starts the connection, lets queued work run, feeds it
 * server frames as text and advances the clock, then reads the status and the recorded fields. A
 * socket must have been opened before any frame is sent.
 */
#pragma once
// A realtime connection on the fake clock with a scripted transport, tickets, network and
// lifecycle: every timer moves only when the test advances the clock.

#include "core/async/spawn.h"
#include "event_loop.h"
#include "fake_app_lifecycle.h"
#include "fake_clock.h"
#include "fake_network_monitor.h"
#include "fake_socket_transport.h"
#include "fake_ws_ticket_source.h"
#include "features/realtime/data/realtime_connection.h"
#include "auth/qt_printers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace quillora {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RealtimeStatus; failed assertions then print the status name.
inline void PrintTo(RealtimeStatus status, std::ostream *os)
{
    *os << toName(status).toStdString();
}
} // namespace quillora

namespace quillora::test {

struct RealtimeHarness {
    explicit RealtimeHarness(bool suspendWhenHidden = false)
    {
        auto transportOwned = std::make_unique<FakeSocketTransport>();
        auto networkOwned = std::make_unique<FakeNetworkMonitor>();
        auto ticketsOwned = std::make_unique<FakeWsTicketSource>(clock);
        // The raw pointers are taken before the moves below empty the owners.
        transport = transportOwned.get();
        network = networkOwned.get();
        tickets = ticketsOwned.get();
        RealtimeEnvironment environment;
        environment.transport = std::move(transportOwned);
        environment.network = std::move(networkOwned);
        environment.lifecycle = &lifecycle;
        // Each upper bound is recorded in caps before draw picks the value. The default draw
        // returns the bound itself, so delays are the longest possible and predictable.
        environment.random = [this](qint64 maxInclusive) {
            caps.push_back(maxInclusive);
            return draw(maxInclusive);
        };
        // The callbacks read and write the harness fields when called, so a test can change token
        // midway and the next call sees it.
        connection = std::make_unique<RealtimeConnection>(
            [this] { return token; }, [this] { ++sessionInvalidCalls; },
            [this] { ++accessRevokedCalls; }, QUrl(QStringLiteral("wss://chat.example.com/ws?region=eu")),
            suspendWhenHidden, std::move(ticketsOwned), clock, std::move(environment));
        // Every signal is counted, but a repeated status is stored once: Connecting, Connecting,
        // Ready gives changes 3 and two entries in statuses.
        QObject::connect(connection.get(), &RealtimeConnection::changed, connection.get(), [this] {
            ++changes;
            if (statuses.isEmpty() || statuses.last() != connection->status())
                statuses.append(connection->status());
        });
        QObject::connect(connection.get(), &RealtimeConnection::events, connection.get(),
                         [this](const SocketEvent &event) { eventTypes.append(event.type()); });
    }

    RealtimeConnection &rt() { return *connection; }
    RealtimeStatus status() const { return connection->status(); }
    // Dereferences the latest connection, so it needs at least one connect to have happened.
    FakeSocketConnection &socket() { return *transport->last(); }
    int socketCount() const { return transport->connectCount(); }

    void serverSends(const QString &frame) { socket().receive(frame); }
    void serverSendsReady() { serverSends(QStringLiteral(R"({"type":"connection.ready"})")); }
    void confirm(const QString &chatId)
    {
        // The id is pasted in without JSON escaping, so it must not contain quotes or backslashes.
        serverSends(QStringLiteral(R"({"type":"subscription.confirmed","data":{"chatId":"%1","action":"subscribe"}})")
                        .arg(chatId));
    }
    // Starts and takes the socket to `ready`.
    void connectReady()
    {
        connection->start();
        drainEventLoop();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(connection->status(), RealtimeStatus::Connecting);
        serverSendsReady();
        ASSERT_EQ(connection->status(), RealtimeStatus::Ready);
    }
    // Time until the next timer of the clock fires (the retry delay after a failure).
    Duration untilNextTimer() const
    {
        const auto next = clock.nextDeadline();
        // -1 means that no timer is set, which keeps it apart from 0, a timer due now.
        return next ? *next - clock.now() : Duration(-1);
    }

    FakeClock clock;
    FakeAppLifecycle lifecycle;
    FakeSocketTransport *transport = nullptr;
    FakeNetworkMonitor *network = nullptr;
    FakeWsTicketSource *tickets = nullptr;
    std::optional<QString> token = QStringLiteral("s1");
    std::function<qint64(qint64)> draw = [](qint64 maxInclusive) { return maxInclusive; };
    std::vector<qint64> caps;
    int sessionInvalidCalls = 0;
    int accessRevokedCalls = 0;
    int changes = 0;
    QList<RealtimeStatus> statuses;
    QStringList eventTypes;
    // Declared last so that it is destroyed first, while the clock, the lifecycle and the fields
    // its callbacks use still exist.
    std::unique_ptr<RealtimeConnection> connection;
};

} // namespace quillora::test
