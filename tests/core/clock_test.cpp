/*
 * Tests timers, sleeping coroutines and timeouts on a clock that is moved by advance(), so
 * deadlines can be checked exactly and without real waiting. Due callbacks run inside advance(),
 * in deadline order. Timer handles are kept in locals because dropping one cancels its timer
 * unless it was detached. Where a Completer takes part, test::drain has to follow, since its
 * awaiters resume from the event loop.
 */
#include "core/async/completer.h"
#include "core/async/spawn.h"
#include "core/async/with_timeout.h"
#include "event_loop.h"
#include "fake_clock.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

TEST(FakeClock, FiresDueTimersInDeadlineOrderWithNowAtEachDeadline)
{
    FakeClock clock;
    const Instant start = clock.now();
    std::vector<std::pair<QString, Duration>> fired;
    // Created out of deadline order on purpose: "a" at 1 s must come first, and the two timers due
    // at 2 s must keep their creation order.
    auto b = clock.singleShot(2s, nullptr, [&] { fired.push_back({"b", clock.now() - start}); });
    auto a = clock.singleShot(1s, nullptr, [&] { fired.push_back({"a", clock.now() - start}); });
    auto tie = clock.singleShot(2s, nullptr, [&] { fired.push_back({"tie", clock.now() - start}); });
    auto later = clock.singleShot(10s, nullptr, [&] { fired.push_back({"later", clock.now() - start}); });

    // Each callback sees the clock at its own deadline, so "a" reads 1 s and not 5 s. The timer
    // due at 10 s is the one left pending.
    clock.advance(5s);

    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0].first, "a");
    EXPECT_EQ(fired[0].second, 1s);
    EXPECT_EQ(fired[1].first, "b");
    EXPECT_EQ(fired[2].first, "tie");
    EXPECT_EQ(clock.now() - start, 5s);
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST(FakeClock, DroppedHandleCancelsAndPeriodicRepeats)
{
    FakeClock clock;
    int oneShot = 0;
    int ticks = 0;
    {
        auto dropped = clock.singleShot(1s, nullptr, [&] { ++oneShot; });
    }
    auto periodic = clock.periodic(30s, nullptr, [&] { ++ticks; });
    // 95 s holds three whole periods, at 30, 60 and 90 s.
    clock.advance(95s);
    EXPECT_EQ(oneShot, 0);
    EXPECT_EQ(ticks, 3);
    periodic.cancel();
    clock.advance(60s);
    EXPECT_EQ(ticks, 3);
}

TEST(FakeClock, DetachedTimerStillFiresAndContextEndsTimer)
{
    FakeClock clock;
    int fired = 0;
    clock.singleShot(1s, nullptr, [&] { ++fired; }).detach();
    auto *context = new QObject;
    // Adds 10 and not 1, so a total of 1 tells which of the two callbacks ran. The handle stays
    // alive, so deleting the context alone must end this timer.
    auto bound = clock.singleShot(1s, context, [&] { fired += 10; });
    delete context;
    clock.advance(2s);
    EXPECT_EQ(fired, 1);
}

TEST(FakeClock, SleepWakesCoroutineAtDeadline)
{
    FakeClock clock;
    bool woke = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await clock.sleep(30s);
        woke = true;
    };
    auto task = body();
    clock.advance(29s);
    EXPECT_FALSE(woke);
    clock.advance(1s);
    EXPECT_TRUE(woke);
}

TEST(WithTimeout, FailsAtTheLimitAndPassesValuesBefore)
{
    FakeClock clock;
    Completer<int> slow;
    std::optional<int> value;
    bool timedOut = false;
    auto run = [&](Completer<int> source) -> QCoro::Task<> {
        auto wait = [](Completer<int> c) -> QCoro::Task<int> { co_return co_await c.future(); };
        try {
            value = co_await withTimeout(wait(source), 20s, clock);
        } catch (const TimeoutException &) {
            timedOut = true;
        }
    };
    auto first = run(slow);
    // 19 s is still inside the limit, and one more second lands exactly on 20 s, which already
    // counts as a timeout.
    clock.advance(19s);
    EXPECT_FALSE(timedOut);
    clock.advance(1s);
    EXPECT_TRUE(timedOut);
    slow.complete(7); // late: dropped
    test::drain();
    EXPECT_FALSE(value);

    Completer<int> quick;
    auto second = run(quick);
    quick.complete(42);
    test::drain();
    EXPECT_EQ(value, 42);
    // The timeout's own timer must go once the value arrives, not linger until its 20 s are over.
    EXPECT_EQ(clock.pendingTimers(), 0);
}
