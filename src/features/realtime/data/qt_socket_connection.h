#pragma once
// A SocketConnection over one QWebSocket (made by QtSocketTransport). It listens to the
// socket from construction on, so nothing is lost between the handshake and the first
// listener.

#include "core/async/completer.h"
#include "features/realtime/data/socket_connection.h"

#include <QWebSocket>

#include <memory>

namespace quillora {

class QtSocketConnection final : public SocketConnection {
    Q_OBJECT
public:
    // Takes a socket that has been opened (its handshake may still be running).
    QtSocketConnection(std::unique_ptr<QWebSocket> socket, qsizetype maxInboundBytes);
    ~QtSocketConnection() override;

    void send(const QString &text) override;
    QCoro::Task<> close() override;
    std::optional<int> closeCode() const override;

    QWebSocket &socket() { return *m_socket; }
    // Completes when the socket is done (whether or not anyone listens).
    Completer<>::Future ended() const { return m_ended.future(); }

private:
    void onText(const QString &text);
    void onEnded();

    std::unique_ptr<QWebSocket> m_socket;
    qsizetype m_maxInboundBytes;
    std::optional<int> m_closeCode;
    Completer<> m_ended;
};

} // namespace quillora
