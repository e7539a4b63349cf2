#pragma once
// The one realtime socket of the application. It fetches a one-use ticket with the session
// token, opens the socket, waits for "connection.ready", keeps the socket alive with a ping
// after 30 s of silence and gives it up after 75 s, reconnects with randomised exponential
// backoff, keeps the chats the application wants to follow and those the server confirmed, and
// fans every decoded server frame out on `events`.
//
// `events` is delivered synchronously: connect with direct connections; subscribers run in the
// order they connected, inside the handling of the frame and after the connection handled it
// itself (a subscriber of "connection.ready" already sees status() == Ready). A subscriber may
// call send, subscribeToChat or stop from its handler, but must not wait in it.
//
// `changed` is emitted on every change of status() and of subscribedChats().
//
// The socket address carries the ticket: it is never logged.

#include "core/async/operation_fence.h"
#include "core/async/subscriptions.h"
#include "core/platform/app_lifecycle.h"
#include "core/time/clock.h"
#include "core/util/ordered_set.h"
#include "features/realtime/data/backoff.h"
#include "features/realtime/data/network_monitor.h"
#include "features/realtime/data/socket_transport.h"
#include "features/realtime/data/ws_ticket_source.h"
#include "features/realtime/domain/realtime_status.h"
#include "features/realtime/domain/socket_event.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

// What the connection runs on besides its clock; every member has a product default.
struct RealtimeEnvironment {
    std::unique_ptr<SocketTransport> transport;  // QtSocketTransport (65,536-byte frames)
    std::unique_ptr<NetworkMonitor> network;     // createNetworkMonitor()
    AppLifecycle *lifecycle = nullptr;           // observed from the first start; none: not
    Backoff::RandomSource random;                // seeded from the system
};

class RealtimeConnection : public QObject {
    Q_OBJECT
public:
    using TokenProvider = std::function<std::optional<QString>()>;

    using Environment = RealtimeEnvironment;

    static constexpr Duration kPingAfter = std::chrono::seconds(30);
    static constexpr Duration kWatchdogAfter = std::chrono::seconds(75);
    static constexpr Duration kTicketTimeout = std::chrono::seconds(10);
    static constexpr Duration kConnectTimeout = std::chrono::seconds(10);
    static constexpr Duration kReadyTimeout = std::chrono::seconds(10);
    static constexpr Duration kWakeThrottle = std::chrono::seconds(1);
    static constexpr Duration kTicketMargin = std::chrono::seconds(1);
    static constexpr int kAccessRevokedCloseCode = 4003;

    // `token` answers the current session token or none; `onSessionInvalid` runs when the ticket
    // is refused for an invalid session; `onAccessRevoked` when the server closes the socket
    // with 4003. `socketUrl` is the address without ticket (socketUrlFor). With
    // `suspendWhenHidden`, the inactive, hidden and paused lifecycle states suspend the socket.
    RealtimeConnection(TokenProvider token, std::function<void()> onSessionInvalid,
                       std::function<void()> onAccessRevoked, QUrl socketUrl,
                       bool suspendWhenHidden, std::unique_ptr<WsTicketSource> tickets,
                       Clock &clock, Environment environment = {}, QObject *parent = nullptr);
    ~RealtimeConnection() override;

    RealtimeStatus status() const { return m_status; }
    // The chats the server confirmed on the current socket, in the order confirmed.
    const OrderedSet<QString> &subscribedChats() const { return m_confirmed; }
    // The chats the application asked to follow, in the order asked.
    const OrderedSet<QString> &wantedChats() const { return m_wanted; }
    bool isStarted() const { return m_started; }
    bool isDisposed() const { return m_disposed; }

    void start();
    // Completes when the old socket is closed.
    QCoro::Task<> stop();
    void dispose();

    // Hands `text` to the socket: false unless ready, or when its UTF-8 form is over 16,384
    // bytes.
    bool send(const QString &text);
    void subscribeToChat(const QString &chatId);
    void unsubscribeFromChat(const QString &chatId);

    void didChangeAppLifecycleState(AppLifecycleState state);

signals:
    void events(const quillora::SocketEvent &event);
    void changed();

private:
    bool attemptInFlight() const;
    bool isStale(quint64 generation) const;
    void setStatus(RealtimeStatus status);
    void notify();

    void ensureConnected();
    QCoro::Task<> runAttempt(quint64 attempt);
    QCoro::Task<> connectOnce();
    void adopt(SocketConnectionPtr connection, quint64 generation);
    SocketConnectionPtr releaseConnection();
    static QCoro::Task<> closeQuietly(SocketConnectionPtr connection);

    void onFrame(const QString &text, quint64 generation);
    void onReady();
    void onConnectionError(const SocketEvent &event);
    void onSubscriptionConfirmed(const SocketEvent &event);
    void onSubscriptionRejected(const SocketEvent &event);
    void onLegacyAck(const SocketEvent &event);
    void onClosed(SocketConnection *connection, quint64 generation);

    void restart();
    void scheduleRetry();
    void armLiveness();
    void onWatchdogDue();
    void onPingDue();
    void sendPing();
    void onWatchdogFired();
    void suspend();
    void wake();
    void onNetworkChanged(bool online);
    bool sendFrame(const QString &text);

    TokenProvider m_token;
    std::unique_ptr<WsTicketSource> m_tickets;
    QUrl m_socketUrl;
    std::unique_ptr<SocketTransport> m_transport;
    std::unique_ptr<NetworkMonitor> m_network;
    Backoff m_backoff;
    std::function<void()> m_onSessionInvalid;
    std::function<void()> m_onAccessRevoked;
    bool m_suspendWhenHidden;
    Clock &m_clock;
    AppLifecycle *m_lifecycle;

    RealtimeStatus m_status = RealtimeStatus::Disconnected;
    OrderedSet<QString> m_wanted;
    OrderedSet<QString> m_confirmed;
    SocketConnectionPtr m_connection;
    Subscriptions m_frames;
    Subscriptions m_networkSubscription;
    Subscriptions m_lifecycleSubscription;
    quint64 m_attempt = 0;            // the attempt in flight, 0 when none
    quint64 m_attemptGeneration = 0;  // the fence generation that attempt works for
    quint64 m_lastAttemptNumber = 0;
    bool m_reconnectAfterAttempt = false;
    std::optional<Instant> m_lastAttemptAt;
    Instant m_lastInboundAt;
    Timer m_retryTimer;
    Timer m_watchdog;
    Timer m_pingTimer;
    Timer m_readyTimer;
    OperationFence m_fence;
    bool m_started = false;
    bool m_foreground = true;
    bool m_observing = false;
    bool m_disposed = false;
};

} // namespace quillora
