/*
 * Checks the exact HTTP requests HttpPushDeviceApi sends to register and unregister a device, and
 * how it turns answers into success or an exception. The fake server keeps each request for
 * inspection and can be told to fail or drop the next ones. Two kinds of failure are kept apart:
 * an unexpected status or an unusable id gives a PushDeviceApiException, while a broken connection
 * gives a TransportException.
 */
#include "api_fixture.h"
#include "core/net/transport_exception.h"
#include "fake_server_push.h"
#include "features/push/data/http_push_device_api.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

class PushDeviceApiTest : public ApiFixture {
protected:
    FakeDevicesState &devices = installPushRoutes(server);
    HttpPushDeviceApi api{server.baseUrl(), http, clock};
    const QString deviceId = QStringLiteral("0190a1b2-c3d4-4e5f-8a9b-0c1d2e3f4a5b");
};

} // namespace

TEST_F(PushDeviceApiTest, RegistersTheDeviceWithItsTokenAndWorkspace)
{
    test::waitFor(api.registerDevice(deviceId, token, QStringLiteral("fcm-token"),
                                     QStringLiteral("w7")));
    const auto request = server.lastRequest(QStringLiteral("/v1/devices/:id"), "PUT");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, QStringLiteral("/v1/devices/") + deviceId);
    // Compares the whole body as text, so a renamed, added or reordered field fails here, as does
    // a change to either of the two flags.
    EXPECT_EQ(compactBody(*request),
              R"({"platform":"fcm","token":"fcm-token","notificationsEnabled":true,"previewsEnabled":false})");
    EXPECT_EQ(request->header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(request->header("X-Workspace-Id"), "w7");
    EXPECT_EQ(request->header("Accept"), "application/json");
    EXPECT_EQ(request->header("Content-Type"), "application/json");
    EXPECT_EQ(request->header("X-Quillora-Client-Contract"), "1");
    ASSERT_TRUE(devices.devices.contains(deviceId));
    EXPECT_EQ(devices.devices[deviceId].token, QStringLiteral("fcm-token"));
    EXPECT_EQ(devices.devices[deviceId].userId, QStringLiteral("u1"));

    test::waitFor(api.unregisterDevice(deviceId, token, QStringLiteral("w7")));
    const auto removal = server.lastRequest(QStringLiteral("/v1/devices/:id"), "DELETE");
    ASSERT_TRUE(removal);
    EXPECT_TRUE(removal->body.isEmpty());
    EXPECT_EQ(removal->header("X-Workspace-Id"), "w7");
    EXPECT_EQ(removal->header("Accept"), "application/json");
    // The DELETE has no body, so it must not announce a content type either.
    EXPECT_TRUE(removal->header("Content-Type").isEmpty());
    EXPECT_FALSE(devices.devices.contains(deviceId));
}

TEST_F(PushDeviceApiTest, OnlyTheExpectedStatusesSucceed)
{
    struct Case {
        const char *name;
        bool unregister;
        int status;
        // The exact exception message expected, or null when the call must succeed.
        const char *failure; // none: success
    };
    // A 200 counts as a failure for both calls: being in the success range is not enough. A 401
    // fails a registration but ends an unregistration quietly, whereas a 404 is reported for it.
    const Case cases[] = {
        {"register 200", false, 200, "register failed with HTTP 200"},
        {"register 401", false, 401, "register failed with HTTP 401"},
        {"register 500", false, 500, "register failed with HTTP 500"},
        {"unregister 401: the session is already gone", true, 401, nullptr},
        {"unregister 200", true, 200, "unregister failed with HTTP 200"},
        {"unregister 404", true, 404, "unregister failed with HTTP 404"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before the call is made, because a QCoro task starts running as soon as it is
        // created. The text given here must not appear in the message, which names only the
        // operation and the status.
        server.failNext(QStringLiteral("/v1/devices/:id"), c.status, QStringLiteral("boom"));
        auto call = c.unregister
                        ? api.unregisterDevice(deviceId, token, QStringLiteral("w1"))
                        : api.registerDevice(deviceId, token, QStringLiteral("t"), QStringLiteral("w1"));
        if (!c.failure) {
            EXPECT_NO_THROW(test::waitFor(std::move(call)));
            continue;
        }
        const auto failure = failureOf<PushDeviceApiException>(std::move(call));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), QString::fromLatin1(c.failure));
    }
}

TEST_F(PushDeviceApiTest, TheDeviceIdIsOneSegmentAndTransportFailuresPassThrough)
{
    try {
        test::waitFor(api.registerDevice(QStringLiteral("a/b"), token, QStringLiteral("t"),
                                         QStringLiteral("w1")));
    } catch (const PushDeviceApiException &) {
        // Whether the fake routes it does not matter here; the path sent does.
    }
    // The slash in the id has to travel as %2F. Sent as it is, a/b would become two path segments
    // and address another resource.
    EXPECT_TRUE(server.lastRequest()->rawPath.endsWith("/v1/devices/a%2Fb"))
        << server.lastRequest()->rawPath.toStdString();
    // Percent-encoding does not change dots, so this id would still mean the parent path. It is
    // refused with a message about the id, without any HTTP status.
    const auto refused = failureOf<PushDeviceApiException>(
        api.registerDevice(QStringLiteral(".."), token, QStringLiteral("t"), QStringLiteral("w1")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(), QStringLiteral("register failed: invalid device id"));

    // With the connection dropped there is no status to report, and the transport error must
    // arrive unwrapped.
    server.dropAll(QStringLiteral("/v1/devices/:id"));
    EXPECT_TRUE(failureOf<TransportException>(
        api.registerDevice(deviceId, token, QStringLiteral("t"), QStringLiteral("w1"))));
}
