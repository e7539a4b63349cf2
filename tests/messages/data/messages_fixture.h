#pragma once
// The messages client against the fake workspace server, on a fake clock.

#include "core/net/qt_http_client.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "fake_server_messages.h"
#include "recording_http_client.h"
#include "features/messages/data/messages_api.h"

#include <gtest/gtest.h>

namespace quillora::test {

class MessagesFixture : public ::testing::Test {
protected:
    FakeWorkspaceServer server;
    FakeClock clock;
    FakeMessagesState &state = installMessagesRoutes(server, clock);
    QtHttpClient http;
    RecordingHttpClient sent{http}; // sees a request as soon as it is made
    MessagesApi api{server.baseUrl(), sent, clock};
    QString token = state.issueSession(QStringLiteral("u1"), QStringLiteral("Ann"));
    std::optional<QString> heldToken = token;

    std::function<std::optional<QString>()> tokenProvider()
    {
        return [this] { return heldToken; };
    }

    // Waits until all but `stillOpen` requests sent have been answered and the answers have
    // been handled.
    void settle(int stillOpen = 0)
    {
        ASSERT_TRUE(runUntil([&] { return http.inFlightCount() <= stillOpen; }));
        drain();
    }
};

} // namespace quillora::test
