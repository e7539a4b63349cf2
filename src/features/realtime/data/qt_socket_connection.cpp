/*
 * Adapts one QWebSocket to a SocketConnection. onText() passes on texts within the size limit;
 * onEnded() does its work once, however many signals lead to it, and completes m_ended. close()
 * waits on that same completion.
 */
#include "features/realtime/data/qt_socket_connection.h"

#include "features/realtime/domain/realtime_exception.h"
#include "features/realtime/domain/socket_protocol.h"

namespace quillora {

QtSocketConnection::QtSocketConnection(std::unique_ptr<QWebSocket> socket,
                                       qsizetype maxInboundBytes)
    : m_socket(std::move(socket)), m_maxInboundBytes(maxInboundBytes)
{
    QWebSocket *raw = m_socket.get();
    QObject::connect(raw, &QWebSocket::textMessageReceived, this, &QtSocketConnection::onText);
    // Binary frames are not part of the protocol: binaryMessageReceived is left unheard.
    QObject::connect(raw, &QWebSocket::disconnected, this, &QtSocketConnection::onEnded);
    QObject::connect(raw, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &QtSocketConnection::onEnded);
    // A socket that is already down may have given its signals before anything was connected here,
    // so its end is recorded now.
    if (raw->state() == QAbstractSocket::UnconnectedState)
        onEnded();
}

QtSocketConnection::~QtSocketConnection()
{
    // Unhooked first, because abort() can emit disconnected, which would run onEnded() during
    // destruction.
    m_socket->disconnect(this);
    m_socket->abort();
    m_ended.complete(); // a close() still waiting ends too
}

void QtSocketConnection::onText(const QString &text)
{
    // The limit counts UTF-8 bytes, not QChars: "é" is one QChar but two bytes.
    if (utf8Size(text) > m_maxInboundBytes)
        return;
    deliverFrame(text);
}

void QtSocketConnection::onEnded()
{
    if (m_ended.isCompleted())
        return;
    // A socket that ended without a close frame from the peer reports "abnormal closure".
    const auto code = static_cast<int>(m_socket->closeCode());
    if (code != QWebSocketProtocol::CloseCodeAbnormalDisconnection)
        m_closeCode = code;
    // The close code is stored before this, so whoever resumes can already read it.
    m_ended.complete();
    finish();
}

void QtSocketConnection::send(const QString &text)
{
    if (m_ended.isCompleted() || m_socket->state() != QAbstractSocket::ConnectedState)
        throw RealtimeException(realtimeConnectFailedText(),
                                QStringLiteral("socket send failed: the socket is not open"));
    m_socket->sendTextMessage(text);
}

QCoro::Task<> QtSocketConnection::close()
{
    if (m_ended.isCompleted())
        co_return;
    // Held in a local, so nothing of this object is touched after the wait, which the destructor
    // may end.
    auto ended = m_ended.future();
    m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        onEnded();
    co_await ended;
}

std::optional<int> QtSocketConnection::closeCode() const
{
    return m_closeCode;
}

} // namespace quillora

#include "moc_qt_socket_connection.cpp"
