// A reply aborted while its body is arriving (the client closed at sign-out or when the root is
// disposed) ends its reader: the next read fails instead of coming back empty for ever.

#include "core/net/http_client_exception.h"
#include "core/net/qt_http_client.h"
#include "pending.h"

#include <QNetworkReply>

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// Answers the first request with a head and the first part of a body that never ends.
class HalfBodyServer {
public:
    HalfBodyServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                  "Content-Length: 100000\r\n\r\n");
                    socket->write(QByteArray(4096, 'x'));
                });
            }
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/v1/half").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;
};

} // namespace

TEST(AbortedReply, ReadingOnAfterTheClientClosedEndsTheBody)
{
    HalfBodyServer server;
    QtHttpClient client;
    HttpRequest request;
    request.url = server.url();
    const HttpStreamedResponse response = test::waitFor(client.sendStreamed(request));
    EXPECT_EQ(response.status, 200);
    // Let the first part of the body reach the reply's buffer unread (a bounded real wait: the
    // outcome is the same whether it arrived or not), then close the client.
    runUntil([] { return false; }, 100);
    client.close();
    // No piece comes back empty: the first read after the close fails.
    Pending<std::optional<QByteArray>> piece(response.body->next());
    ASSERT_TRUE(piece.waitDone());
    const auto failure = piece.errorAs<HttpClientException>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error(), QNetworkReply::OperationCanceledError);
}
