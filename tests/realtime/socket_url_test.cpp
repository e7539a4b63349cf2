// The socket address from the base URL, and the ticket in its query.

#include "features/realtime/data/socket_url.h"

#include <gtest/gtest.h>

using namespace quillora;

// https becomes wss and http becomes ws; host, port and query stay. The base path is replaced, not
// extended: /api/v2/ gives /ws.
TEST(SocketUrl, SchemeAndPathFollowTheBaseUrl)
{
    const struct {
        const char *base;
        const char *socket;
    } cases[] = {
        {"https://chat.example.com", "wss://chat.example.com/ws"},
        {"http://127.0.0.1:8080", "ws://127.0.0.1:8080/ws"},
        {"https://chat.example.com:8443/api/v2/", "wss://chat.example.com:8443/ws"},
        {"HTTP://host", "ws://host/ws"},
        {"https://host/x?region=eu", "wss://host/ws?region=eu"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(socketUrlFor(QUrl(c.base)).toString(), c.socket);
    }
}

// The new ticket takes the place of the first old one and later duplicates go; with no old ticket
// it is appended.
TEST(SocketUrl, TicketReplacesAnyTicketAndKeepsTheOtherItems)
{
    const struct {
        const char *socket;
        const char *ticket;
        const char *expected;
    } cases[] = {
        {"wss://host/ws", "t1", "wss://host/ws?ticket=t1"},
        {"wss://host/ws?region=eu", "t1", "wss://host/ws?region=eu&ticket=t1"},
        {"wss://host/ws?ticket=old&region=eu&ticket=older", "t1", "wss://host/ws?ticket=t1&region=eu"},
        {"wss://host/ws", "a+b/c=d&e", "wss://host/ws?ticket=a%2Bb%2Fc%3Dd%26e"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.socket);
        const QUrl url = socketUrlWithTicket(QUrl(c.socket), QString::fromUtf8(c.ticket));
        // FullyEncoded keeps the escapes visible. An unescaped & in "a+b/c=d&e" would end the
        // value early and start a new query item.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.expected);
    }
}
