/*
 * Keeps one socket to the server and recovers it after failures. start() leads through
 * ensureConnected(), runAttempt() and connectOnce() to adopt(), which hooks the socket up to
 * onFrame() and onClosed(); a lost socket leads through scheduleRetry() back to ensureConnected().
 * m_fence numbers the generations: beginning a new one turns the callbacks and awaits of earlier
 * ones stale. m_wanted holds the chats asked for and outlives reconnects until stop(), while
 * m_confirmed holds those the server acknowledged and is emptied at the next ready. Listeners of
 * `changed` run inside setStatus() and may call back in.
 */
#include "features/realtime/data/realtime_connection.h"

#include "core/async/spawn.h"
#include "core/async/with_timeout.h"
#include "core/net/api_conventions.h"
#include "features/realtime/data/qt_socket_transport.h"
#include "features/realtime/data/socket_url.h"
#include "features/realtime/domain/realtime_exception.h"
#include "features/realtime/domain/socket_protocol.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcRealtime, "quillora.realtime")

namespace quillora {

namespace {

bool isLegacyAckName(const QString &name)
{
    return name == QLatin1String("subscribe") || name == QLatin1String("unsubscribe")
           || name == QLatin1String("chat.subscribe") || name == QLatin1String("chat.unsubscribe");
}

} // namespace

// Parts left out of the environment get defaults: the QWebSocket transport, the platform's monitor
// and the backoff's own random source. Network changes are heard from here on, but wake() and
// suspend() ignore them until start().
RealtimeConnection::RealtimeConnection(TokenProvider token, std::function<void()> onSessionInvalid,
                                       std::function<void()> onAccessRevoked, QUrl socketUrl,
                                       bool suspendWhenHidden,
                                       std::unique_ptr<WsTicketSource> tickets, Clock &clock,
                                       Environment environment, QObject *parent)
    : QObject(parent),
      m_token(std::move(token)),
      m_tickets(std::move(tickets)),
      m_socketUrl(std::move(socketUrl)),
      m_transport(environment.transport ? std::move(environment.transport)
                                        : std::make_unique<QtSocketTransport>()),
      m_network(environment.network ? std::move(environment.network) : createNetworkMonitor()),
      m_backoff(std::move(environment.random)),
      m_onSessionInvalid(std::move(onSessionInvalid)),
      m_onAccessRevoked(std::move(onAccessRevoked)),
      m_suspendWhenHidden(suspendWhenHidden),
      m_clock(clock),
      m_lifecycle(environment.lifecycle)
{
    m_networkSubscription += connect(m_network.get(), &NetworkMonitor::changed, this,
                                     &RealtimeConnection::onNetworkChanged);
}

RealtimeConnection::~RealtimeConnection()
{
    dispose();
}

// --- small helpers

bool RealtimeConnection::attemptInFlight() const
{
    // The number alone is not enough: an attempt overtaken by the fence keeps it until its
    // coroutine ends, yet no longer counts as running.
    return m_attempt != 0 && m_fence.isCurrent(m_attemptGeneration);
}

bool RealtimeConnection::isStale(quint64 generation) const
{
    // An attempt must ask this after each await and after each status change, before it acts on
    // what it got.
    return m_disposed || !m_started || !m_fence.isCurrent(generation);
}

void RealtimeConnection::setStatus(RealtimeStatus status)
{
    if (m_disposed || m_status == status)
        return;
    // Stored before the signal, since a listener may start, stop or dispose the connection from
    // inside it.
    m_status = status;
    emit changed();
}

void RealtimeConnection::notify()
{
    if (!m_disposed)
        emit changed();
}

// --- lifecycle of the connection

void RealtimeConnection::start()
{
    if (m_disposed)
        return;
    m_started = true;
    // m_observing survives stop(), so a second start() does not subscribe to the lifecycle twice.
    if (!m_observing) {
        if (m_lifecycle) {
            m_lifecycleSubscription += connect(m_lifecycle, &AppLifecycle::changed, this,
                                               &RealtimeConnection::didChangeAppLifecycleState);
        }
        m_network->watch();
        m_observing = true;
    }
    if (m_status == RealtimeStatus::FailedAuth) {
        // ensureConnected() refuses to run in FailedAuth, so that status has to be left first. The
        // new attempt then waits for a backoff delay instead of starting at once.
        setStatus(RealtimeStatus::Disconnected);
        scheduleRetry();
    } else {
        ensureConnected();
    }
}

QCoro::Task<> RealtimeConnection::stop()
{
    // A QCoro task runs at once up to its first suspension, so all the state below is reset by the
    // time the caller gets the task back, even if it never awaits it.
    m_started = false;
    m_reconnectAfterAttempt = false;
    m_retryTimer.cancel();
    m_wanted.clear();
    m_confirmed.clear();
    m_backoff.reset();
    // An attempt in flight is not cancelled; it finds itself stale at its next check and drops its
    // result.
    m_fence.begin();
    SocketConnectionPtr kept = releaseConnection();
    setStatus(RealtimeStatus::Disconnected);
    co_await closeQuietly(std::move(kept)); // touches nothing of this object
}

void RealtimeConnection::dispose()
{
    if (m_disposed)
        return;
    // Set before anything else, so that nothing done below can reach a listener.
    m_disposed = true;
    m_started = false;
    m_reconnectAfterAttempt = false;
    m_lifecycleSubscription.clear();
    m_observing = false;
    m_retryTimer.cancel();
    m_fence.begin();
    spawn(closeQuietly(releaseConnection()), "realtime close");
    m_networkSubscription.clear();
    // From here on `events` and `changed` stay silent (m_disposed).
}

// --- attempts

void RealtimeConnection::ensureConnected()
{
    if (m_disposed || !m_started || !m_foreground || m_status == RealtimeStatus::FailedAuth)
        return;
    if (attemptInFlight() || m_connection)
        return;
    // An attempt overtaken by the fence is not joined: it ends on its own and drops its
    // result, while this one starts afresh.
    const quint64 attempt = ++m_lastAttemptNumber;
    m_attempt = attempt;
    // Provisional, as connectOnce() begins a generation of its own. Until then attemptInFlight()
    // must already hold, so that a token provider calling back in cannot start a second attempt.
    m_attemptGeneration = m_fence.current();
    m_reconnectAfterAttempt = false;
    spawn(runAttempt(attempt), "realtime attempt");
}

QCoro::Task<> RealtimeConnection::runAttempt(quint64 attempt)
{
    // The object may be destroyed while the attempt is suspended, so no member may be touched
    // before this pointer is tested.
    QPointer<RealtimeConnection> self(this);
    std::exception_ptr failure;
    try {
        co_await connectOnce();
    } catch (...) {
        failure = std::current_exception(); // a programming error: reported by spawn
    }
    if (!self)
        co_return;
    // Only the latest attempt answers for the reconnect a suspension asked for; an older one,
    // overtaken by stop and start, just ends.
    const bool latest = m_attempt == attempt;
    if (latest)
        m_attempt = 0;
    // This reconnect skips both the backoff delay and the wake throttle.
    if (latest && m_reconnectAfterAttempt && m_foreground) {
        m_reconnectAfterAttempt = false;
        ensureConnected();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> RealtimeConnection::connectOnce()
{
    const std::optional<QString> token = m_token ? m_token() : std::nullopt;
    if (!token) {
        setStatus(RealtimeStatus::Disconnected);
        co_return; // no retry: the next start tries again
    }
    const quint64 generation = m_fence.begin();
    m_attemptGeneration = generation;
    // wake() measures its throttle from here, so an attempt that found no token does not count.
    m_lastAttemptAt = m_clock.now();
    setStatus(RealtimeStatus::FetchingTicket);
    if (isStale(generation))
        co_return; // a listener of `changed` stopped the connection

    QPointer<RealtimeConnection> self(this);
    Clock &clock = m_clock;
    try {
        const WsTicket ticket =
            co_await withTimeout(m_tickets->issue(*token), kTicketTimeout, clock);
        if (!self || isStale(generation))
            co_return; // a late ticket is ignored
        // Thrown into the handler below, so a ticket too close to its expiry leads to a retry,
        // which asks for a new one.
        if (!isCredentialFresh(ticket.expiresAt, clock.now(), kTicketMargin))
            throw RealtimeException(realtimeConnectFailedText(),
                                    QStringLiteral("ticket expired before socket handshake"));
        setStatus(RealtimeStatus::Connecting);
        if (isStale(generation))
            co_return;

        const QUrl url = socketUrlWithTicket(m_socketUrl, ticket.ticket);
        // One signal per attempt, so aborting it cannot touch the handshake of a later one.
        auto abort = std::make_shared<HttpAbortSignal>();
        SocketConnectionPtr connection;
        try {
            connection = co_await withTimeout(m_transport->connect(url, abort), kConnectTimeout,
                                              clock);
        } catch (const TimeoutException &) {
            abort->abort(); // drops the half-open socket
            throw;
        }
        if (!self || isStale(generation)) {
            spawn(closeQuietly(std::move(connection)), "realtime close");
            co_return; // a late socket is closed
        }
        adopt(std::move(connection), generation);
    } catch (const RealtimeSessionInvalidException &) {
        if (!self || isStale(generation))
            co_return;
        qCInfo(lcRealtime, "socket ticket refused: the session is no longer valid");
        // No retry is scheduled: FailedAuth holds back ensureConnected() and wake() until the next
        // start(). The status is set before the callback, so the callback finds it in place.
        setStatus(RealtimeStatus::FailedAuth);
        if (m_onSessionInvalid)
            m_onSessionInvalid();
    } catch (const std::runtime_error &error) {
        if (!self || isStale(generation))
            co_return;
        // RealtimeException texts never hold the ticket or the address.
        qCInfo(lcRealtime, "realtime attempt failed: %s", error.what());
        scheduleRetry();
    }
}

void RealtimeConnection::adopt(SocketConnectionPtr connection, quint64 generation)
{
    m_connection = std::move(connection);
    SocketConnection *raw = m_connection.get();
    // Both handlers carry the generation, so a signal from a socket that has since been replaced
    // is ignored.
    m_frames += connect(raw, &SocketConnection::frameReceived, this,
                        [this, generation](const QString &text) { onFrame(text, generation); });
    m_frames += connect(raw, &SocketConnection::finished, this,
                        [this, raw, generation] { onClosed(raw, generation); });
    // Called only after both handlers are connected, because it lets the frames held since the
    // handshake through.
    raw->listen();
    // A socket that opens but never becomes ready is given up here. The pointer and generation
    // checks keep a late timer from restarting a newer socket.
    m_readyTimer = m_clock.singleShot(kReadyTimeout, this, [this, raw, generation] {
        if (m_fence.isCurrent(generation) && m_connection.get() == raw
            && m_status != RealtimeStatus::Ready)
            restart();
    });
    // The status stays `connecting` until "connection.ready"; the watchdog starts with the
    // first inbound frame.
}

SocketConnectionPtr RealtimeConnection::releaseConnection()
{
    // Every path that gives up a socket comes through here. The timers and handlers go before the
    // socket is closed, so its own finish is not taken by onClosed() for a loss that needs another
    // retry.
    m_watchdog.cancel();
    m_pingTimer.cancel();
    m_readyTimer.cancel();
    m_frames.clear();
    return std::exchange(m_connection, nullptr);
}

QCoro::Task<> RealtimeConnection::closeQuietly(SocketConnectionPtr connection)
{
    if (!connection)
        co_return;
    // The parameter owns the socket, which therefore lives until the close has ended, whatever
    // becomes of the connection object.
    try {
        co_await connection->close();
    } catch (...) {
        // closing is best effort
    }
}

// --- inbound frames

void RealtimeConnection::onFrame(const QString &text, quint64 generation)
{
    if (!m_fence.isCurrent(generation))
        return;
    armLiveness(); // every frame is a sign of life, even one dropped below
    const QByteArray utf8 = text.toUtf8();
    // Checked here as well, since a transport passed in through the environment may not apply the
    // limit.
    if (utf8.size() > SocketProtocol::kMaxInboundBytes)
        return;
    const std::optional<SocketEvent> event = SocketEvent::tryDecode(QByteArrayView(utf8));
    if (!event)
        return;
    const QString &type = event->type();
    // A pong has done its work by arriving; it is not passed on to listeners.
    if (type == QLatin1String("pong"))
        return;
    if (type == QLatin1String("connection.ready"))
        onReady();
    else if (type == QLatin1String("connection.error"))
        onConnectionError(*event);
    else if (type == QLatin1String("subscription.confirmed"))
        onSubscriptionConfirmed(*event);
    else if (type == QLatin1String("subscription.rejected"))
        onSubscriptionRejected(*event);
    else if (type == QLatin1String("ack"))
        onLegacyAck(*event);
    // Sent after the handlers, so listeners see the status and subscriptions the frame led to. The
    // check is needed because a handler's own signal may have disposed the connection.
    if (!m_disposed)
        emit events(*event);
}

void RealtimeConnection::onReady()
{
    m_readyTimer.cancel();
    m_backoff.reset();
    const bool hadConfirmed = !m_confirmed.isEmpty();
    const RealtimeStatus previous = m_status;
    // Confirmations belong to a ready session, so each "connection.ready" starts from an empty set
    // and subscribes again.
    m_confirmed.clear();
    setStatus(RealtimeStatus::Ready);
    // setStatus() is silent when the status does not change, so a second ready on a live socket
    // needs its own signal.
    if (hadConfirmed && previous == RealtimeStatus::Ready)
        notify(); // the status stayed, the confirmed set did not
    // onFrame() armed liveness for this same frame while the status was not yet Ready, which
    // starts no ping timer; this call does.
    armLiveness();
    // Worked through as a copy, because a failed send restarts the connection and a listener may
    // then change m_wanted. The sends that remain return false once the socket is gone.
    const std::vector<QString> wanted = m_wanted.values();
    for (const QString &chatId : wanted)
        sendFrame(SocketProtocol::subscribeChat(chatId));
}

void RealtimeConnection::onConnectionError(const SocketEvent &event)
{
    // Other codes: the server closes the socket itself.
    if (event.code() == QLatin1String("invalid_ticket"))
        restart();
}

void RealtimeConnection::onSubscriptionConfirmed(const SocketEvent &event)
{
    const std::optional<QString> chatId = event.dataText("chatId");
    if (!chatId)
        return;
    if (event.dataText("action") == QLatin1String("unsubscribe")) {
        if (m_confirmed.remove(*chatId))
            notify();
        return;
    }
    // A confirmation that arrives after unsubscribeFromChat() is ignored, as the chat is no longer
    // wanted. A repeated one changes nothing and gives no signal.
    if (m_wanted.contains(*chatId) && m_confirmed.insert(*chatId))
        notify();
}

void RealtimeConnection::onSubscriptionRejected(const SocketEvent &event)
{
    const std::optional<QString> chatId = event.dataText("chatId");
    if (!chatId)
        return;
    // Forgotten altogether, so the next ready does not ask for the refused chat again.
    m_wanted.remove(*chatId);
    if (m_confirmed.remove(*chatId))
        notify();
}

void RealtimeConnection::onLegacyAck(const SocketEvent &event)
{
    const std::optional<QString> chatId = event.dataText("chatId");
    const std::optional<QString> name = event.envelopeText("event");
    if (!chatId || !name || !isLegacyAckName(*name))
        return;
    // "chat.unsubscribe" and "unsubscribe" both match this suffix, while "chat.subscribe" and
    // "subscribe" do not.
    if (name->endsWith(QLatin1String("unsubscribe"))) {
        if (m_confirmed.remove(*chatId))
            notify();
        return;
    }
    if (m_wanted.contains(*chatId) && m_confirmed.insert(*chatId))
        notify();
}

void RealtimeConnection::onClosed(SocketConnection *connection, quint64 generation)
{
    if (m_disposed || !m_fence.isCurrent(generation))
        return;
    // Read before the connection is released below. Without a code the comparison with the revoked
    // code fails, and the loss is retried.
    const std::optional<int> code = connection->closeCode();
    const SocketConnectionPtr kept = releaseConnection(); // deleted later, not in its signal
    if (!m_started) {
        setStatus(RealtimeStatus::Disconnected);
    } else if (code == kAccessRevokedCloseCode) {
        qCInfo(lcRealtime, "socket closed by the server: workspace access revoked");
        setStatus(RealtimeStatus::FailedAuth);
        if (m_onAccessRevoked)
            m_onAccessRevoked();
    } else {
        scheduleRetry();
    }
}

// --- recovery

void RealtimeConnection::restart()
{
    // Begun first, so nothing still pending from the old socket or attempt can act on the state
    // that follows.
    m_fence.begin();
    spawn(closeQuietly(releaseConnection()), "realtime close");
    scheduleRetry();
}

void RealtimeConnection::scheduleRetry()
{
    if (m_disposed || !m_started)
        return;
    // At most one retry is pending at a time.
    m_retryTimer.cancel();
    setStatus(RealtimeStatus::Reconnecting);
    if (m_disposed || !m_started)
        return; // a listener of `changed` stopped the connection
    // Returning before the backoff is asked means that time in the background uses up no attempt.
    if (!m_foreground)
        return; // a wake-up reconnects
    const Duration delay = m_backoff.next();
    m_retryTimer = m_clock.singleShot(delay, this, [this] { ensureConnected(); });
}

// Every inbound frame restarts both quiet periods. Frames arrive far more often than the timers
// fire, so a frame only notes its time; a timer that comes due early re-arms itself for the
// rest of the period instead of being replaced on every frame.
void RealtimeConnection::armLiveness()
{
    m_lastInboundAt = m_clock.now();
    if (!m_watchdog.isActive())
        m_watchdog = m_clock.singleShot(kWatchdogAfter, this, [this] { onWatchdogDue(); });
    // Pings are sent only in Ready, whereas the watchdog above runs from the first frame, whatever
    // the status.
    if (m_status != RealtimeStatus::Ready) {
        m_pingTimer.cancel();
        return;
    }
    if (!m_pingTimer.isActive())
        m_pingTimer = m_clock.singleShot(kPingAfter, this, [this] { onPingDue(); });
}

void RealtimeConnection::onWatchdogDue()
{
    // Were the period 30 s and the last frame 20 s into it, the timer would find 10 s of quiet,
    // re-arm for 20 s and come due 50 s after the start.
    const Duration quiet = m_clock.now() - m_lastInboundAt;
    if (quiet < kWatchdogAfter) {
        m_watchdog = m_clock.singleShot(kWatchdogAfter - quiet, this, [this] { onWatchdogDue(); });
        return;
    }
    onWatchdogFired();
}

void RealtimeConnection::onPingDue()
{
    const Duration quiet = m_clock.now() - m_lastInboundAt;
    if (quiet < kPingAfter) {
        m_pingTimer = m_clock.singleShot(kPingAfter - quiet, this, [this] { onPingDue(); });
        return;
    }
    // If no frame answers, the ping timer stays idle while the watchdog goes on running towards a
    // restart.
    sendPing(); // once per quiet period: the next inbound frame arms the next ping
}

void RealtimeConnection::sendPing()
{
    if (m_status == RealtimeStatus::Ready && m_connection)
        sendFrame(SocketProtocol::ping());
}

void RealtimeConnection::onWatchdogFired()
{
    if (m_connection)
        restart();
}

void RealtimeConnection::suspend()
{
    // In failedAuth there is neither a socket nor an attempt to suspend, and the state must
    // hold until the next start: a network blip must not turn it into a retry.
    if (m_disposed || !m_started || m_status == RealtimeStatus::FailedAuth)
        return;
    m_retryTimer.cancel();
    // Tests the number and not attemptInFlight(), so a second suspension still sees an attempt the
    // first one overtook and keeps the request to reconnect.
    const bool inFlight = m_attempt != 0;
    m_fence.begin(); // drops the attempt in flight
    m_reconnectAfterAttempt = inFlight;
    SocketConnectionPtr kept = releaseConnection();
    // No retry timer is set here. The socket has already been released, so a listener that calls
    // start() gets a fresh attempt while the old socket closes on its own.
    setStatus(RealtimeStatus::Reconnecting);
    spawn(closeQuietly(std::move(kept)), "realtime close");
}

void RealtimeConnection::wake()
{
    if (m_disposed || !m_started || !m_foreground || m_status == RealtimeStatus::FailedAuth
        || m_connection || attemptInFlight())
        return;
    // Spares the server a burst of attempts when the network or the window flickers. A retry
    // already pending is left to run.
    if (m_lastAttemptAt && m_clock.now() - *m_lastAttemptAt < kWakeThrottle)
        return;
    // Otherwise the pending retry would come due on top of the attempt started here.
    m_retryTimer.cancel();
    ensureConnected();
}

void RealtimeConnection::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::Resumed:
        // Must come before wake(), which does nothing in the background.
        m_foreground = true;
        wake();
        break;
    case AppLifecycleState::Detached:
        m_foreground = false;
        suspend();
        break;
    case AppLifecycleState::Inactive:
    case AppLifecycleState::Hidden:
    case AppLifecycleState::Paused:
        // Without this setting a hidden window still counts as foreground, so the socket stays and
        // retries go on.
        if (m_suspendWhenHidden) {
            m_foreground = false;
            suspend();
        }
        break;
    }
}

void RealtimeConnection::onNetworkChanged(bool online)
{
    // m_foreground is left alone, so a network that returns while the app is suspended does not
    // open a socket.
    if (online)
        wake();
    else
        suspend();
}

// --- outbound frames

bool RealtimeConnection::sendFrame(const QString &text)
{
    if (!m_connection)
        return false;
    // A frame that is too large is refused without touching the connection; only a send that
    // throws restarts it.
    if (utf8Size(text) > SocketProtocol::kMaxOutboundBytes)
        return false;
    try {
        m_connection->send(text);
        return true;
    } catch (const std::runtime_error &) {
        qCInfo(lcRealtime, "socket send failed; reconnecting");
        restart();
        return false;
    }
}

bool RealtimeConnection::send(const QString &text)
{
    // Nothing is queued: before Ready the caller gets false and has to send again itself.
    if (m_status != RealtimeStatus::Ready || !m_connection)
        return false;
    return sendFrame(text);
}

void RealtimeConnection::subscribeToChat(const QString &chatId)
{
    // Before Ready the chat is only noted, and onReady() sends the subscription. Asking again for
    // a wanted chat sends nothing.
    if (m_wanted.insert(chatId) && m_status == RealtimeStatus::Ready)
        sendFrame(SocketProtocol::subscribeChat(chatId));
}

void RealtimeConnection::unsubscribeFromChat(const QString &chatId)
{
    if (!m_wanted.remove(chatId))
        return;
    // Dropped at once, without waiting for the server's answer.
    if (m_confirmed.remove(chatId))
        notify();
    // Outside Ready there is nothing to tell the server, as the next ready subscribes only to what
    // is left in m_wanted.
    if (m_status == RealtimeStatus::Ready)
        sendFrame(SocketProtocol::unsubscribeChat(chatId));
}

} // namespace quillora

#include "moc_realtime_connection.cpp"
