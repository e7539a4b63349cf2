/*
 * Plays both the handshake and the server end of a socket in memory. connect() records the
 * address, then opens a socket, throws, or parks a Completer in m_pending, depending on the mode.
 * A parked call resumes when acceptPending, refusePending or the abort listener completes that
 * Completer. Sockets are created through open(), which keeps a share of each for the test to
 * drive.
 */
#include "fake_socket_transport.h"

#include "features/realtime/domain/realtime_exception.h"

namespace quillora {

namespace {

RealtimeException refused()
{
    return RealtimeException(realtimeConnectFailedText(),
                             QStringLiteral("socket handshake failed: ConnectionRefusedError"));
}

} // namespace

FakeSocketConnection::FakeSocketConnection(QUrl url, qsizetype maxInboundBytes)
    : m_url(std::move(url)), m_maxInboundBytes(maxInboundBytes)
{
}

void FakeSocketConnection::send(const QString &text)
{
    if (m_failSends || isFinished())
        throw RealtimeException(realtimeConnectFailedText(),
                                QStringLiteral("socket send failed: the socket is not open"));
    m_sent.append(text);
}

QCoro::Task<> FakeSocketConnection::close()
{
    // A later close, from either side, keeps the first close code and leaves m_closedByClient as
    // it was.
    if (!isFinished()) {
        m_closedByClient = true;
        m_closeCode = 1000; // the peer answers a normal close with the same code
        finish();
    }
    co_return;
}

void FakeSocketConnection::receive(const QString &text)
{
    // The limit counts UTF-8 bytes, not QString units: four euro signs are 4 units but 12 bytes. A
    // frame exactly at the limit is delivered.
    if (utf8Size(text) > m_maxInboundBytes)
        return;
    deliverFrame(text);
}

void FakeSocketConnection::closeFromServer(std::optional<int> code)
{
    if (isFinished())
        return;
    m_closeCode = code;
    finish();
}

std::shared_ptr<FakeSocketConnection> FakeSocketTransport::open(const QUrl &url)
{
    auto connection = makeSocketConnection<FakeSocketConnection>(url, m_maxInboundBytes);
    m_connections.push_back(connection);
    return connection;
}

QCoro::Task<SocketConnectionPtr> FakeSocketTransport::connect(QUrl url,
                                                              std::shared_ptr<HttpAbortSignal> abort)
{
    m_urls.append(url);
    switch (m_mode) {
    case Mode::Accept:
        co_return open(url);
    case Mode::Refuse:
        throw refused();
    case Mode::Hold:
        break;
    }
    Completer<SocketConnectionPtr> result;
    auto opened = result.future(); // the fake keeps the producer: dropped with it, it fails
    int listener = 0;
    if (abort) {
        // An abort completes the result but leaves its entry in m_pending; the counting and
        // completing methods skip it by isCompleted().
        listener = abort->onAbort([result]() mutable {
            result.completeError(RealtimeException(realtimeConnectFailedText(),
                                                   QStringLiteral("socket handshake abandoned")));
        });
    }
    m_pending.push_back(Pending{url, std::move(result)});
    // The failure is kept and rethrown later so that the abort listener is removed on both
    // outcomes.
    std::exception_ptr failure;
    SocketConnectionPtr connection;
    try {
        connection = co_await opened;
    } catch (...) {
        failure = std::current_exception();
    }
    if (abort)
        abort->removeListener(listener);
    if (failure)
        std::rethrow_exception(failure);
    co_return connection;
}

int FakeSocketTransport::pendingCount() const
{
    int count = 0;
    for (const auto &pending : m_pending) {
        if (!pending.result.isCompleted())
            ++count;
    }
    return count;
}

bool FakeSocketTransport::acceptPending()
{
    // With an aborted entry ahead of A and B, this discards the aborted one, opens a socket for A
    // and leaves B waiting.
    while (!m_pending.empty()) {
        Pending pending = std::move(m_pending.front());
        m_pending.pop_front();
        if (!pending.result.isCompleted()) {
            pending.result.complete(open(pending.url));
            return true;
        }
    }
    return false;
}

bool FakeSocketTransport::refusePending()
{
    while (!m_pending.empty()) {
        Pending pending = std::move(m_pending.front());
        m_pending.pop_front();
        if (!pending.result.isCompleted()) {
            pending.result.completeError(refused());
            return true;
        }
    }
    return false;
}

} // namespace quillora

#include "moc_fake_socket_transport.cpp"
