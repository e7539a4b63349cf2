// Plain http and ws only to this computer: the rule, and the HTTP client that refuses a request
// to another computer before anything leaves.

#include "core/net/clear_text_policy.h"
#include "core/net/qt_http_client.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "pending.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

TEST(ClearTextPolicy, PlainTextOnlyToALoopbackHost)
{
    struct Case {
        const char *url;
        bool refused;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/v1", false},
        {"http://127.45.6.7/", false},
        {"http://[::1]:9000/", false},
        {"http://[::ffff:127.0.0.1]/", false},
        {"http://localhost/", false},
        {"http://LocalHost:1/", false},
        {"ws://127.0.0.1:7880/rtc", false},
        {"https://workspace.example/", false},
        {"wss://media.example/rtc", false},
        {"HTTPS://Workspace.Example/", false},
        {"/v1/attachments/a/download", false},
        {"http://workspace.example/", true},
        {"HTTP://Workspace.Example/", true},
        {"http://10.0.0.1/", true},
        {"http://[::2]/", true},
        {"http://128.0.0.1/", true},
        {"http://127.0.0.1.example.com/", true},
        {"http://localhost.example.com/", true},
        {"ws://media.example/rtc", true},
        {"Ws://192.168.1.5/", true},
        {"http:///no-host", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(refusesClearText(QUrl(QString::fromLatin1(c.url))), c.refused);
    }
}

TEST(ClearTextPolicy, TheClientRefusesPlainHttpToAnotherComputerWithoutSending)
{
    FakeWorkspaceServer server;
    FakeClock clock;
    QtHttpClient client;
    // The fake server answers every host name it is reached by; the request names another
    // computer, so nothing may reach it.
    QUrl elsewhere = server.url(QStringLiteral("/v1/secret"));
    // Only the host changes; port and path stay those of the running server.
    elsewhere.setHost(QStringLiteral("workspace.example"));
    Pending<HttpResponse> refused(sendRequest(
        client, HttpRequest{.method = "GET", .url = elsewhere, .headers = {}, .body = {}}, clock));
    ASSERT_TRUE(refused.waitDone());
    const auto error = refused.errorAs<TransportException>();
    ASSERT_TRUE(error);
    // Insecure is a kind of its own, so a caller can tell this refusal from a network failure.
    EXPECT_EQ(error->kind(), TransportFailureKind::Insecure);
    EXPECT_EQ(error->message(), "plain http is refused for a host that is not loopback");
    // Checked after the task has ended, so an empty log means the request was turned down before
    // it was sent.
    EXPECT_TRUE(server.requests().isEmpty());

    // Loopback goes out as before.
    const HttpResponse ok = test::waitFor(sendRequest(
        client,
        HttpRequest{.method = "GET", .url = server.url(QStringLiteral("/v1/ok")), .headers = {},
                    .body = {}},
        clock));
    // One entry in total: the loopback request arrived and the refused one did not turn up late.
    // No route is registered for /v1/ok, so the log is checked and not the status.
    EXPECT_EQ(server.requests().size(), 1);
    (void)ok;
}
