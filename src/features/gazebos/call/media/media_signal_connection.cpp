/*
 * Runs one signalling socket at a time as a coroutine plus Qt signal handlers. `open` replaces the
 * previous socket, parks its state in a shared `Opening` and waits on it; `onFrame` completes that
 * wait with the first message that is not a pong, and `onSocketGone` or the deadline fails it.
 * Once `m_opening` is empty, the same handlers feed `onMessage` and `onLost` instead. The owner
 * calls `startPing` after `open` has answered, since every `open` and `close` cancels the ping
 * timers.
 */
#include "features/gazebos/call/media/media_signal_connection.h"

#include "core/async/completer.h"
#include "core/async/spawn.h"
#include "features/gazebos/call/media_connect_exception.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

namespace quillora {

Q_LOGGING_CATEGORY(lcMediaSignal, "quillora.media.signal")

namespace sig = media::signal;

namespace {

constexpr qint64 kMaxValidationBody = 4096;
constexpr int kValidationTimeoutMs = 5000;
constexpr int kMaxServerMessage = 500;

// Only 401 and 403 blame the credentials; 404 or 503, for instance, both become internalError.
MediaConnectFailureReason reasonOfStatus(int status)
{
    if (status == 401 || status == 403)
        return MediaConnectFailureReason::notAllowed;
    return MediaConnectFailureReason::internalError;
}

// The server's text, bounded and without anything that looks like the token it was sent.
QString serverMessageOf(const QByteArray &body, const QString &token)
{
    QString text = QString::fromUtf8(body).trimmed();
    // Replacing comes before cutting: a token cut in half at the limit would no longer match and
    // its first part would stay in the text.
    if (!token.isEmpty())
        text.replace(token, QStringLiteral("…"));
    if (text.size() > kMaxServerMessage)
        text.truncate(kMaxServerMessage);
    return text;
}

} // namespace

// State of one `open` attempt. It is shared by the coroutine, the member and the socket's lambdas,
// so a late signal can be matched to its own attempt by comparing pointers.
struct MediaSignalConnection::Opening {
    Completer<sig::SignalResponse> first;
    bool connected = false; // the upgrade succeeded
    Timer deadline;
    QString token;
};

MediaSignalConnection::MediaSignalConnection(QNetworkAccessManager &network, Clock &clock,
                                             QObject *parent)
    : QObject(parent), m_network(network), m_clock(clock)
{
}

// The callbacks are cleared first, so nothing can call back into an owner that is itself being
// torn down.
MediaSignalConnection::~MediaSignalConnection()
{
    onMessage = nullptr;
    onLost = nullptr;
    close();
}

bool MediaSignalConnection::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState && !m_closing;
}

// Fails with MediaConnectException in every case it handles itself. A refused upgrade takes a
// second step, an HTTP request to the validation address, because only that reply can carry a
// status and a text.
QCoro::Task<sig::SignalResponse> MediaSignalConnection::open(MediaSignalAddress address,
                                                             MediaJoinParameters parameters,
                                                             Duration limit)
{
    // Must run before the flags are reset: closing an earlier socket sets `m_closing`, and left
    // set it would make `isOpen` false and silence `onLost` for the new socket.
    close();
    m_closing = false;
    m_lost = false;
    auto opening = std::make_shared<Opening>();
    m_opening = opening;

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    m_socket = socket;
    connect(socket, &QWebSocket::binaryMessageReceived, this, &MediaSignalConnection::onFrame);
    // Separates a refused upgrade from a socket that opened and then closed before its first
    // message; only the former is worth a validation request.
    connect(socket, &QWebSocket::connected, this, [opening] { opening->connected = true; });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // A signal from a socket that has already been replaced must not fail the current attempt.
        if (socket == m_socket)
            onSocketGone();
    });
    // A refused upgrade reports an error; the socket may never report a disconnect for it.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket, opening] {
        // After the upgrade an error is left to the disconnect handler, which covers both a
        // waiting `open` and a live connection.
        if (socket == m_socket && m_opening == opening && !opening->connected)
            onSocketGone();
    });

    // The connection can be destroyed while the coroutine waits, so members may be read after the
    // wait only once this pointer has been checked.
    QPointer self(this);
    // A strong pointer in the timer's callback would make the opening own itself through its own
    // deadline and never be freed.
    std::weak_ptr<Opening> weakOpening = opening; // the timer lives in the opening
    opening->deadline = m_clock.singleShot(limit, this, [weakOpening] {
        if (const auto opening = weakOpening.lock())
            opening->first.completeError(MediaConnectException(
            std::nullopt, MediaConnectFailureReason::timeout,
            QStringLiteral("the media server did not answer the join in time")));
    });
    socket->open(address.socketUrl(parameters));

    try {
        sig::SignalResponse first = co_await opening->first.future();
        opening->deadline.cancel();
        co_return first;
    } catch (const MediaConnectException &failure) {
        // False when the connection is gone or a newer `open` has taken over; the failure is then
        // passed on without touching members that belong to someone else.
        if (self && m_opening == opening) {
            // A timeout also arrives with `connected` false, so the reason is compared as well: a
            // server that has already used up the limit is not asked again.
            const bool refused = !opening->connected
                                 && failure.reason() == MediaConnectFailureReason::serverUnreachable;
            if (!refused) {
                m_opening.reset();
                close();
                throw;
            }
        } else {
            throw;
        }
    }
    // The upgrade never happened: ask the validation path why.
    close();
    m_opening.reset();
    QNetworkRequest request(address.validationUrl(parameters));
    // A redirect comes back as the reply itself instead of the query, which carries the token,
    // being sent on to another address. Its status is below 400, so it ends as serverUnreachable.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // When the transfer stalls this long Qt aborts it and still emits `finished`, so the wait
    // below ends.
    request.setTransferTimeout(kValidationTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    Completer<> finished;
    connect(reply, &QNetworkReply::finished, reply, [finished]() mutable { finished.complete(); });
    auto done = finished.future();
    // Nothing after this wait touches a member, so the connection may be destroyed meanwhile.
    co_await done;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The attribute is missing when no HTTP answer arrived at all, as after a failed name lookup,
    // a refused connection or a timeout.
    if (!status.isValid()) {
        throw MediaConnectException(std::nullopt, MediaConnectFailureReason::serverUnreachable,
                                    QStringLiteral("the media server could not be reached"));
    }
    const int code = status.toInt();
    const QByteArray body = reply->read(kMaxValidationBody);
    if (code >= 400) {
        // The decoded form is taken because the server's text would quote the token as plain
        // characters, not percent-encoded.
        const QString token = QUrlQuery(address.validationUrl(parameters))
                                  .queryItemValue(QStringLiteral("access_token"),
                                                  QUrl::FullyDecoded);
        throw MediaConnectException(code, reasonOfStatus(code), serverMessageOf(body, token));
    }
    // Validation found nothing wrong although the socket was refused, so there is no status to
    // report.
    throw MediaConnectException(std::nullopt, MediaConnectFailureReason::serverUnreachable,
                                QStringLiteral("the media server refused the signalling socket"));
}

// Sorts each frame by kind: pongs stop here, the first other message answers `open`, and the rest
// go to the owner.
void MediaSignalConnection::onFrame(const QByteArray &frame)
{
    sig::SignalResponse response;
    if (!response.ParseFromArray(frame.constData(), int(frame.size()))) {
        qCWarning(lcMediaSignal) << "dropped a signalling frame that does not parse, bytes:"
                                 << frame.size();
        return;
    }
    if (response.message_case() == sig::SignalResponse::kPongResp
        || response.message_case() == sig::SignalResponse::kPong) {
        // Only this kind of pong echoes the ping's timestamp. A ping stamped 1000 and answered at
        // 1042 gives 42 ms, which the next ping reports to the server.
        if (response.has_pong_resp())
            m_rttMs = QDateTime::currentMSecsSinceEpoch()
                      - response.pong_resp().last_ping_timestamp();
        m_pongDeadline.cancel();
        return;
    }
    if (m_opening) {
        // Emptying the member before completing makes the next frame go to `onMessage` rather than
        // to a finished attempt.
        auto opening = std::move(m_opening);
        opening->first.complete(std::move(response));
        return;
    }
    if (onMessage)
        onMessage(response);
}

// Reached from a disconnect or from an error before the upgrade. A failure while opening goes to
// the caller of `open` and does not count as a loss, so `onLost` stays quiet.
void MediaSignalConnection::onSocketGone()
{
    m_pingTimer.cancel();
    m_pongDeadline.cancel();
    if (m_opening) {
        // Kept: `open` checks that the failure belongs to its attempt.
        m_opening->first.completeError(MediaConnectException(
            std::nullopt, MediaConnectFailureReason::serverUnreachable,
            QStringLiteral("the media server closed the signalling socket")));
        return;
    }
    // `m_lost` holds until the next `open`, which limits the callback to one per connection.
    if (m_closing || m_lost)
        return;
    m_lost = true;
    qCInfo(lcMediaSignal) << "signalling socket lost";
    if (onLost)
        onLost();
}

// False means the request was not handed to the socket; nothing is queued for a later connection.
bool MediaSignalConnection::send(const sig::SignalRequest &request)
{
    if (!isOpen())
        return false;
    std::string bytes;
    if (!request.SerializeToString(&bytes))
        return false;
    m_socket->sendBinaryMessage(QByteArray(bytes.data(), qsizetype(bytes.size())));
    return true;
}

// Replaces any running ping. An interval of zero or less leaves pinging off, and a timeout of zero
// or less sends pings without expecting an answer.
void MediaSignalConnection::startPing(Duration interval, Duration timeout)
{
    m_pingTimer.cancel();
    m_pongDeadline.cancel();
    if (interval <= Duration::zero())
        return;
    m_pingTimeout = timeout;
    m_pingTimer = m_clock.periodic(interval, this, [this] { sendPing(); });
}

void MediaSignalConnection::sendPing()
{
    sig::SignalRequest request;
    m_lastPingSentMs = QDateTime::currentMSecsSinceEpoch();
    request.mutable_ping_req()->set_timestamp(m_lastPingSentMs);
    request.mutable_ping_req()->set_rtt(m_rttMs);
    // An unsent ping can get no pong, so it must not start the deadline.
    if (!send(request))
        return;
    // A running deadline is not pushed back by later pings. With a 5 s interval and a 15 s
    // timeout, pings go out at 5, 10 and 15 s, and silence ends the socket at 20 s, counted from
    // the first unanswered ping.
    if (m_pingTimeout > Duration::zero() && !m_pongDeadline.isActive()) {
        m_pongDeadline = m_clock.singleShot(m_pingTimeout, this, [this] {
            qCInfo(lcMediaSignal) << "no pong within the ping timeout";
            // Aborting skips the closing handshake, which a dead peer would not answer; the
            // resulting disconnect then runs the ordinary loss path.
            if (m_socket)
                m_socket->abort();
        });
    }
}

void MediaSignalConnection::close()
{
    m_pingTimer.cancel();
    m_pongDeadline.cancel();
    if (!m_socket)
        return;
    m_closing = true;
    QWebSocket *socket = m_socket;
    // Cleared and disconnected before closing, so the socket's own disconnect signal cannot come
    // back as a loss. The lambdas have `this` as their context and are dropped by the same call.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->close();
    // Deleted later because `close` can run inside one of this socket's own signals.
    socket->deleteLater();
}

} // namespace quillora

#include "moc_media_signal_connection.cpp"
