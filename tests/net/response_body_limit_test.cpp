// A response body is bounded while it arrives: past the request's limit the exchange is
// aborted and fails clearly, whether the server announced the length or not.

#include "core/net/http_client_exception.h"
#include "core/net/qt_http_client.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "pending.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// 65536 bytes, the number that the failure message below must contain.
constexpr qint64 kLimit = 64 * 1024;

// A GET whose answer may hold at most `limit` bytes of body. The limit travels with the request
// and is not a setting of the client.
HttpRequest limitedGet(const QUrl &url, qint64 limit = kLimit)
{
    HttpRequest request;
    request.url = url;
    request.responseBodyLimit = limit;
    return request;
}

// Answers every request with `head` and then a body that goes on as long as the peer takes
// it, up to a cap far beyond the limit under test; there it hangs up.
class EndlessBodyServer {
public:
    // 512 times the limit. Socket buffers on both sides take in data that the client never reads,
    // so the gap has to be wide for a count below the cap to prove an early abort. It also stops
    // the server if the client fails to give up.
    static constexpr qint64 kCap = 32 * 1024 * 1024;

    // Port 0 lets the system pick a free port, which url() then reads back.
    explicit EndlessBodyServer(QByteArray head) : m_head(std::move(head))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/v1/stream").arg(m_server.serverPort()));
    }
    // Body bytes handed to the socket, without the head; the client may have read fewer.
    qint64 written() const { return m_written; }

private:
    // Sends the head on the first request data, then one chunk at a time: each bytesWritten signal
    // calls `more` again, so the body is driven by the event loop and not by a loop that would
    // block the client in the same thread.
    void serve(QTcpSocket *socket)
    {
        const QByteArray chunk(16 * 1024, 'x');
        // Shared, so that the flag outlives this call and stays the same for every readyRead of
        // this socket.
        auto started = std::make_shared<bool>(false);
        auto more = [this, socket, chunk] {
            // The next chunk waits until the last one has left the buffer. A peer that stops
            // reading therefore stops the writing, and m_written does not run ahead of it by more
            // than the system's buffers.
            if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0)
                return;
            if (m_written >= kCap) {
                socket->disconnectFromHost();
                return;
            }
            socket->write(chunk);
            m_written += chunk.size();
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, started, more, this] {
            socket->readAll();
            // std::exchange returns the old value: false the first time, true afterwards. A
            // request that arrives in several pieces thus gets a single head.
            if (std::exchange(*started, true))
                return;
            socket->write(m_head);
            more();
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    }

    QTcpServer m_server;
    QByteArray m_head;
    // Summed over all connections of this server.
    qint64 m_written = 0;
};

} // namespace

TEST(ResponseBodyLimit, ABodyUpToTheLimitArrivesOneByteMoreFailsClearly)
{
    FakeWorkspaceServer server;
    // The limit is inclusive: 65536 bytes pass and 65537 fail. Each size has its own route, so
    // neither answer can stand in for the other.
    for (const qint64 size : {kLimit, kLimit + 1}) {
        const QByteArray body(size, 'x');
        server.on("GET", QStringLiteral("/v1/body/%1").arg(size), [body](const FakeRequest &) {
            return FakeResponse::text(body, 200, "application/octet-stream");
        });
    }
    QtHttpClient client;
    FakeClock clock;

    const HttpResponse exact = test::waitFor(
        sendRequest(client, limitedGet(server.url(QStringLiteral("/v1/body/%1").arg(kLimit))), clock));
    EXPECT_EQ(exact.body.size(), kLimit);

    Pending<HttpResponse> over(
        sendRequest(client, limitedGet(server.url(QStringLiteral("/v1/body/%1").arg(kLimit + 1))), clock));
    ASSERT_TRUE(over.waitDone());
    const auto failure = over.errorAs<TransportException>();
    ASSERT_TRUE(failure);
    // sendRequest turns the client's HttpBodyTooLargeException into its own exception type; the
    // direct call below shows the original with the limit in it.
    EXPECT_EQ(failure->kind(), TransportFailureKind::Unexpected);
    EXPECT_EQ(failure->message(), QStringLiteral("response exceeds 65536 byte limit"));

    // The client itself says why.
    Pending<HttpResponse> direct(
        client.send(limitedGet(server.url(QStringLiteral("/v1/body/%1").arg(kLimit + 1)))));
    ASSERT_TRUE(direct.waitDone());
    ASSERT_TRUE(direct.errorAs<HttpBodyTooLargeException>());
    EXPECT_EQ(direct.errorAs<HttpBodyTooLargeException>()->limit(), kLimit);
    // By the time the failure is seen, the aborted exchange is no longer on the client's books.
    EXPECT_EQ(client.inFlightCount(), 0);
}

TEST(ResponseBodyLimit, ABodyThatNeverEndsIsAbortedWhileItArrives)
{
    struct Case {
        const char *name;
        QByteArray head;
    };
    // Without a length the client can only count bytes as they come, and the body ends when the
    // connection does. With one, the announced 10'000'000'000 is far past the limit and also past
    // what 32 bits can hold.
    const Case cases[] = {
        {"no announced length",
         "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n"},
        {"an announced length past the limit",
         "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
         "Content-Length: 10000000000\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so written() starts from zero.
        EndlessBodyServer server(c.head);
        QtHttpClient client;
        Pending<HttpResponse> streaming(client.send(limitedGet(server.url())));
        ASSERT_TRUE(streaming.waitDone(30'000));
        EXPECT_TRUE(streaming.errorAs<HttpBodyTooLargeException>());
        // Given up while the body was still coming, not after the server ran out.
        EXPECT_LT(server.written(), EndlessBodyServer::kCap);
    }
}
