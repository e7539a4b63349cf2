#pragma once
// Opens realtime sockets. The product one runs over QWebSocket; tests script their own.

#include "core/net/http_abort_signal.h"
#include "features/realtime/data/socket_connection.h"

#include <QUrl>

#include <QCoroTask>

#include <memory>

namespace quillora {

class SocketTransport {
public:
    virtual ~SocketTransport() = default;

    // Opens a socket to `url` and completes once its handshake is done. Raises
    // RealtimeException when the handshake fails. Firing `abort` gives the attempt up: the
    // half-open socket is dropped and the call fails.
    virtual QCoro::Task<SocketConnectionPtr>
    connect(QUrl url, std::shared_ptr<HttpAbortSignal> abort = {}) = 0;
};

} // namespace quillora
