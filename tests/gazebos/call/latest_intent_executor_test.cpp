// Intents of one kind run one at a time and only the newest waiting one runs.

#include "core/async/completer.h"
#include "features/gazebos/call/latest_intent_executor.h"
#include "pending.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillora;
using namespace quillora::test;

namespace {

// The intents capture this and share the one gate, so a log has to outlive each run that uses it;
// the tests declare it before their Pending objects, which are therefore destroyed first.
struct IntentLog {
    QList<int> started;
    Completer<> gate;

    // An intent that records its start and then waits for the gate (and fails when `fail`).
    LatestIntentExecutor::Intent gated(int id, bool fail = false)
    {
        auto future = gate.future();
        return [this, id, fail, future](LatestIntentToken) -> QCoro::Task<> {
            started << id;
            // This copy sits in the coroutine's own frame, whereas fail is still read through the
            // lambda after the wait, so whoever runs the intent must keep the lambda alive until
            // it ends.
            auto gateOpened = future;
            co_await gateOpened;
            if (fail)
                throw std::runtime_error("intent failed");
        };
    }
    LatestIntentExecutor::Intent instant(int id)
    {
        return [this, id](LatestIntentToken) -> QCoro::Task<> {
            started << id;
            co_return;
        };
    }
};

TEST(LatestIntentExecutorTest, OnlyTheNewestOfTheQueuedIntentsRuns)
{
    LatestIntentExecutor executor;
    IntentLog log;
    const LatestIntentToken first = executor.next();
    Pending<> running(executor.run(first, log.gated(0)));
    QList<std::shared_ptr<Pending<>>> queued;
    // Each next() makes the tokens before it stale, so of 1, 2 and 3, all queued behind the gated
    // 0, just 3 is still current when the gate opens.
    for (int id = 1; id <= 3; ++id)
        queued << std::make_shared<Pending<>>(executor.run(executor.next(), log.instant(id)));
    test::drain();
    EXPECT_EQ(log.started, QList<int>{0});
    EXPECT_FALSE(first.isCurrent()); // the running intent learns it at its next test

    log.gate.complete();
    ASSERT_TRUE(running.waitDone());
    // Runs 1 and 2 are dropped without starting, yet they have to finish, and as successes: being
    // overtaken is no error for the caller.
    for (const auto &pending : queued) {
        ASSERT_TRUE(pending->waitDone());
        EXPECT_TRUE(pending->succeeded());
    }
    EXPECT_EQ(log.started, (QList<int>{0, 3}));
}

TEST(LatestIntentExecutorTest, AFailingIntentFailsItsOwnRunAndTheNextStillRuns)
{
    LatestIntentExecutor executor;
    IntentLog log;
    Pending<> failing(executor.run(executor.next(), log.gated(1, true)));
    Pending<> next(executor.run(executor.next(), log.instant(2)));
    // Intent 1 is already stale here, since the second next() came after its own, but its
    // exception must still reach its own run and no other.
    log.gate.complete();
    ASSERT_TRUE(failing.waitDone());
    ASSERT_TRUE(next.waitDone());
    EXPECT_TRUE(failing.errorAs<std::runtime_error>());
    EXPECT_TRUE(next.succeeded());
    EXPECT_EQ(log.started, (QList<int>{1, 2}));
}

TEST(LatestIntentExecutorTest, AfterResetAQueuedIntentIsSkippedAndANewOneStartsAtOnce)
{
    LatestIntentExecutor executor;
    IntentLog log;
    const LatestIntentToken old = executor.next();
    Pending<> running(executor.run(old, log.gated(0)));
    Pending<> queued(executor.run(executor.next(), log.instant(1)));
    // From here a new run no longer waits behind intent 0, so 2 can start and finish while the
    // gate is still closed.
    executor.reset();
    EXPECT_FALSE(old.isCurrent());
    Pending<> fresh(executor.run(executor.next(), log.instant(2)));
    ASSERT_TRUE(fresh.waitDone());
    EXPECT_EQ(log.started, (QList<int>{0, 2})); // the old intent still runs

    log.gate.complete();
    ASSERT_TRUE(queued.waitDone());
    ASSERT_TRUE(running.waitDone());
    EXPECT_EQ(log.started, (QList<int>{0, 2}));
}

TEST(LatestIntentExecutorTest, ATokenOutlivesItsExecutor)
{
    // Declared outside the block so that isCurrent() is asked once the executor is gone; the
    // answer must not depend on the executor still existing.
    LatestIntentToken token;
    {
        LatestIntentExecutor executor;
        token = executor.next();
        EXPECT_TRUE(token.isCurrent());
    }
    EXPECT_FALSE(token.isCurrent());
}

} // namespace
