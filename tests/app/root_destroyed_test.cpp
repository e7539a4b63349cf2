// The composition root disposed and deleted while each request that a session start sends is on
// its way, then the answer arrives: the stores the root owned are gone with it, and whatever
// awaited the answer must end without touching them (the sanitizers of the test build catch any
// use of them).

#include "root_harness.h"

#include "core/identity/uuid_v7_generator.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "pending.h"
#include "wait_gate.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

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

// The root shut down as the program does at exit while a send of the account's outbox is on
// its way and a screen's store still holds the outbox: the runtime outlives the root, but the
// clock it reads is only promised to outlive the root. It stops with the root, so no later
// answer, wake or drain reads that clock or sends again.
TEST(RootDestroyed, TheOutboxRuntimeStopsWithTheRootWhileASendIsOnItsWay)
{
    RootHarness h;
    const QString sends = QStringLiteral("/v1/chats/g1/messages");
    h.signIn();
    const std::shared_ptr<MessageOutboxRuntime> held = h.app->cacheScope().durableOutbox;
    ASSERT_TRUE(held);
    h.server.hold(sends);
    test::waitFor(held->enqueue(QStringLiteral("g1"), newUuidV7(), h.clock.now(),
                                MessageOutboxPayload::ofText(QStringLiteral("в пути"))));
    held->wakeAfterEnqueue(QStringLiteral("g1"));
    ASSERT_TRUE(h.server.waitForHeld(1, sends));

    h.dropApp();
    EXPECT_TRUE(held->isAbandoned());
    EXPECT_TRUE(held->scheduler().isAbandoned());
    h.server.stopHolding(sends);
    h.server.release(sends);
    for (int round = 0; round < 8; ++round)
        drainEventLoop();
    h.clock.advance(1min);
    for (int round = 0; round < 8; ++round)
        drainEventLoop();
    EXPECT_FALSE(held->isDraining());
    EXPECT_EQ(h.server.requestCount(sends, "POST"), 1);
}

// A run that quits right after its first frame (a picture taken, a window closed at once) while
// the platform's secure store has not yet answered the read of the stored session: the quit
// waits for that read, so the restore does not stay suspended past the root (the sanitizers'
// leak check saw its whole chain left at exit).
TEST(RootDestroyed, QuittingWaitsForTheStoredSessionToBeRead)
{
    RootHarness h;
    WaitGate store;
    store.close();
    h.secureStore.beforeRead = [&store] { return store.pass(); };
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return store.heldCount() == 1; }));

    const Pending<> settling(h.app->settleSessionRestore());
    drainEventLoop();
    EXPECT_FALSE(settling.isDone())
        << "the quit went on while the stored session was still being read";

    store.openAll();
    ASSERT_TRUE(settling.waitDone());
    EXPECT_EQ(h.status(), AuthStatus::Unauthenticated);
}
