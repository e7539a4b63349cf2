/*
 * Opens a QWebSocket and returns it as a connection once its handshake succeeds. connect() first
 * refuses an aborted signal or a clear-text address; after that the socket's signals and the abort
 * listener all settle one Completer, which the coroutine awaits. The connection wrapper already
 * owns the socket by then, so leaving by an exception drops both.
 */
#include "features/realtime/data/qt_socket_transport.h"

#include "core/async/completer.h"
#include "core/net/clear_text_policy.h"
#include "features/realtime/data/qt_socket_connection.h"
#include "features/realtime/domain/realtime_exception.h"

#include <QMetaEnum>
#include <QWebSocket>

namespace quillora {

QtSocketTransport::QtSocketTransport(qsizetype maxInboundBytes)
    : m_maxInboundBytes(maxInboundBytes)
{
}

QString QtSocketTransport::errorName(QAbstractSocket::SocketError error)
{
    // valueToKey() returns null for a value the enum does not list.
    const char *key = QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("UnknownSocketError");
}

QCoro::Task<SocketConnectionPtr> QtSocketTransport::connect(QUrl url,
                                                            std::shared_ptr<HttpAbortSignal> abort)
{
    auto handshakeFailed = [](const QString &kind) {
        return RealtimeException(realtimeConnectFailedText(),
                                 QStringLiteral("socket handshake failed: ") + kind);
    };
    if (abort && abort->isAborted())
        throw handshakeFailed(QStringLiteral("OperationError"));
    // The socket's address carries its ticket: never in the clear to another computer.
    if (refusesClearText(url))
        throw RealtimeException(realtimeConnectFailedText(), kClearTextRefusedDetail);

    auto socket = std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::VersionLatest);
    // With an inbound limit of 1000 bytes the ceiling is 4000: a text of 1500 bytes still arrives
    // and is dropped by the connection, one of 5000 is refused by the socket.
    socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(socketSizeCeiling()));
    socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(socketSizeCeiling()));
    QWebSocket *raw = socket.get();
    Completer<> opened;
    // Shared by the two failure watchers, so a disconnect can name the error seen before it, or
    // UnknownSocketError when there was none.
    auto lastError = std::make_shared<QAbstractSocket::SocketError>(
        QAbstractSocket::UnknownSocketError);
    QObject::connect(raw, &QWebSocket::connected, raw, [opened]() mutable { opened.complete(); });
    QObject::connect(raw, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), raw,
                     [opened, lastError, handshakeFailed](QAbstractSocket::SocketError error) mutable {
                         *lastError = error;
                         opened.completeError(handshakeFailed(errorName(error)));
                     });
    QObject::connect(raw, &QWebSocket::disconnected, raw, [opened, lastError, handshakeFailed]() mutable {
        opened.completeError(handshakeFailed(errorName(*lastError)));
    });
    // Opened only after the watchers are connected, so a failure reported during the call is not
    // missed.
    raw->open(url);

    // Wrapped at once, so frames sent right after the handshake are held for the listener.
    auto connection = makeSocketConnection<QtSocketConnection>(std::move(socket), m_maxInboundBytes);
    int abortListener = 0;
    if (abort) {
        QPointer<QWebSocket> guard(raw);
        abortListener = abort->onAbort([guard, opened]() mutable {
            // Settled before guard->abort(), whose disconnected signal would otherwise report a
            // socket error first.
            opened.completeError(RealtimeException(realtimeConnectFailedText(),
                                                   QStringLiteral("socket handshake abandoned")));
            if (guard)
                guard->abort();
        });
    }
    // Removes the abort listener on every way out, exceptions included, so a later abort cannot
    // hit a socket already handed over. An id of 0 means none was registered.
    struct Unlink {
        std::shared_ptr<HttpAbortSignal> signal;
        int id;
        ~Unlink()
        {
            if (signal && id)
                signal->removeListener(id);
        }
    } unlink{abort, abortListener};

    co_await opened.future(); // a failure drops the connection, and with it the socket
    raw->disconnect(raw);     // the handshake watchers; the connection keeps its own
    co_return connection;
}

} // namespace quillora
