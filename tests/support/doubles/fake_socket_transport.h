#pragma once
// A scripted socket transport for tests that drive every timer with the fake clock: sockets
// open at once (or wait, or are refused, as the test says), the test plays the server through
// FakeSocketConnection, and nothing touches the network.

#include "core/async/completer.h"
#include "features/realtime/data/socket_transport.h"
#include "features/realtime/domain/socket_protocol.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace quillora {

class FakeSocketConnection final : public SocketConnection {
    Q_OBJECT
public:
    explicit FakeSocketConnection(QUrl url,
                                  qsizetype maxInboundBytes = SocketProtocol::kMaxInboundBytes);

    void send(const QString &text) override;
    QCoro::Task<> close() override;
    std::optional<int> closeCode() const override { return m_closeCode; }

    // --- the server's side
    const QUrl &url() const { return m_url; }
    // Frames the client sent, in order.
    const QStringList &sent() const { return m_sent; }
    void clearSent() { m_sent.clear(); }
    // A text frame from the server; dropped like the product transport drops it when it is
    // over the inbound limit or the socket is done.
    void receive(const QString &text);
    // The server closes the socket, with a close code or without one.
    void closeFromServer(std::optional<int> code);
    // Makes `send` raise, as a broken socket does.
    void setFailSends(bool fail) { m_failSends = fail; }
    bool closedByClient() const { return m_closedByClient; }
    bool isOpen() const { return !isFinished(); }

private:
    QUrl m_url;
    qsizetype m_maxInboundBytes;
    QStringList m_sent;
    std::optional<int> m_closeCode;
    bool m_failSends = false;
    bool m_closedByClient = false;
};

class FakeSocketTransport final : public SocketTransport {
public:
    enum class Mode {
        Accept, // the handshake completes at once
        Hold,   // the handshake waits for acceptPending or refusePending (or the abort)
        Refuse, // the handshake fails at once
    };

    QCoro::Task<SocketConnectionPtr> connect(QUrl url,
                                             std::shared_ptr<HttpAbortSignal> abort = {}) override;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // The inbound limit of the sockets opened from now on.
    void setMaxInboundBytes(qsizetype bytes) { m_maxInboundBytes = bytes; }

    // Every address asked for, in order (tests may read the ticket from it).
    const QList<QUrl> &urls() const { return m_urls; }
    int connectCount() const { return static_cast<int>(m_urls.size()); }
    // Every socket opened, in order; the last one, or null.
    const std::vector<std::shared_ptr<FakeSocketConnection>> &connections() const
    {
        return m_connections;
    }
    FakeSocketConnection *last() const
    {
        return m_connections.empty() ? nullptr : m_connections.back().get();
    }

    // Held handshakes still waiting (not aborted).
    int pendingCount() const;
    // Completes the oldest held handshake with a socket; false when none.
    bool acceptPending();
    // Fails the oldest held handshake; false when none.
    bool refusePending();

private:
    struct Pending {
        QUrl url;
        Completer<SocketConnectionPtr> result;
    };
    std::shared_ptr<FakeSocketConnection> open(const QUrl &url);

    Mode m_mode = Mode::Accept;
    qsizetype m_maxInboundBytes = SocketProtocol::kMaxInboundBytes;
    QList<QUrl> m_urls;
    std::vector<std::shared_ptr<FakeSocketConnection>> m_connections;
    std::deque<Pending> m_pending;
};

} // namespace quillora
