#pragma once
// The product socket transport over QWebSocket: no extra headers, no sub-protocol. Inbound
// frames are text only and at most `maxInboundBytes` of UTF-8 each; binary frames and larger
// texts are dropped without a trace.
//
// The input is bounded while it arrives: the socket itself refuses frames and messages past
// `socketSizeCeiling()` (four times the inbound limit) and closes with 1009 ("too big")
// instead of buffering them whole. A text only a little over the limit still arrives and is
// dropped quietly as above.
//
// The socket address carries the ticket, so nothing here ever logs or reports it: a failed
// handshake is described by the kind of socket error alone.

#include "features/realtime/data/socket_transport.h"
#include "features/realtime/domain/socket_protocol.h"

#include <QAbstractSocket>

namespace quillora {

class QtSocketTransport final : public SocketTransport {
public:
    explicit QtSocketTransport(qsizetype maxInboundBytes = SocketProtocol::kMaxInboundBytes);

    QCoro::Task<SocketConnectionPtr> connect(QUrl url,
                                             std::shared_ptr<HttpAbortSignal> abort = {}) override;

    qsizetype maxInboundBytes() const { return m_maxInboundBytes; }
    qsizetype socketSizeCeiling() const { return m_maxInboundBytes * kSocketCeilingFactor; }

    static constexpr qsizetype kSocketCeilingFactor = 4;

    // "ConnectionRefusedError" and the like.
    static QString errorName(QAbstractSocket::SocketError error);

private:
    qsizetype m_maxInboundBytes;
};

} // namespace quillora
