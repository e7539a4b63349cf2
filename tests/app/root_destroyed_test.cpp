// The composition root disposed and deleted while each request that a session start sends is on
// its way, then the answer arrives: the stores the root owned are gone with it, and whatever
// awaited the answer must end without touching them (the sanitizers of the test build catch any
// use of them).

#include "root_harness.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

TEST(RootDestroyed, EachRequestOfASessionStartEndsWithoutTouchingTheRoot)
{
    struct Case {
        const char *what;
        const char *held;
    };
    const Case cases[] = {
        {"the chat list", "/v1/chats"},
        {"the catch-up of the chat list", "/v1/chats/sync"},
        {"the user's threads", "/v1/threads/mine"},
        {"the people", "/v1/users"},
        {"the gazebos", "/v1/gazebos"},
        {"the server configuration", "/v1/config"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RootHarness h;
        const QString held = QString::fromLatin1(c.held);
        h.server.hold(held);
        h.signIn();
        ASSERT_TRUE(h.server.waitForHeld(1, held));
        h.dropApp();
        h.server.clearFaults();
        for (int round = 0; round < 8; ++round)
            drainEventLoop();
    }
}
