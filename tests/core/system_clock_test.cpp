// The production clock over QTimer, with real short timers. Each test waits for events (a
// timer firing), never for a fixed time: that something did NOT fire is shown by a later
// probe timer that did.

#include "core/time/clock.h"
#include "event_loop.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// A timer may fire up to a millisecond before its microsecond deadline (QTimer counts whole
// milliseconds), never earlier.
constexpr Duration kTolerance = 1ms;

// Runs the event loop until a fresh timer of `delay` fires, so every timer due before it has
// had its chance.
bool passes(Clock &clock, Duration delay)
{
    bool fired = false;
    Timer probe = clock.singleShot(delay, nullptr, [&fired] { fired = true; });
    return test::runUntil([&fired] { return fired; });
}

} // namespace

TEST(SystemClock, SingleShotFiresOnceAfterItsDelay)
{
    SystemClock clock;
    const Instant started = clock.now();
    std::vector<Instant> fired;
    Timer timer = clock.singleShot(20ms, nullptr, [&] { fired.push_back(clock.now()); });
    EXPECT_TRUE(timer.isActive());

    ASSERT_TRUE(test::runUntil([&] { return !fired.empty(); }));
    EXPECT_GE(fired.front() - started, 20ms - kTolerance);
    EXPECT_FALSE(timer.isActive());
    ASSERT_TRUE(passes(clock, 30ms));
    EXPECT_EQ(fired.size(), 1u);
}

TEST(SystemClock, PeriodicKeepsItsRhythmUntilCancelled)
{
    SystemClock clock;
    const Instant started = clock.now();
    std::vector<Instant> ticks;
    Timer timer = clock.periodic(10ms, nullptr, [&] { ticks.push_back(clock.now()); });

    ASSERT_TRUE(test::runUntil([&] { return ticks.size() >= 3; }));
    // The n-th tick is due n periods after the start: a late tick does not push the next ones.
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - started, Duration(10ms) * static_cast<int>(i + 1) - kTolerance) << i;
    EXPECT_TRUE(timer.isActive());

    timer.cancel();
    const std::size_t count = ticks.size();
    ASSERT_TRUE(passes(clock, 40ms));
    EXPECT_EQ(ticks.size(), count);
}

TEST(SystemClock, CancelledAndDroppedTimersNeverFireADetachedOneDoes)
{
    SystemClock clock;
    int cancelled = 0;
    int dropped = 0;
    int detached = 0;
    Timer timer = clock.singleShot(5ms, nullptr, [&] { ++cancelled; });
    timer.cancel();
    EXPECT_FALSE(timer.isActive());
    { Timer forgotten = clock.singleShot(5ms, nullptr, [&] { ++dropped; }); }
    clock.singleShot(5ms, nullptr, [&] { ++detached; }).detach();

    ASSERT_TRUE(test::runUntil([&] { return detached == 1; }));
    ASSERT_TRUE(passes(clock, 20ms));
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(detached, 1);
}

TEST(SystemClock, DestroyingTheContextEndsItsTimers)
{
    SystemClock clock;
    auto context = std::make_unique<QObject>();
    int single = 0;
    int periodic = 0;
    Timer once = clock.singleShot(5ms, context.get(), [&] { ++single; });
    Timer every = clock.periodic(5ms, context.get(), [&] { ++periodic; });
    context.reset();
    EXPECT_FALSE(once.isActive());
    EXPECT_FALSE(every.isActive());
    ASSERT_TRUE(passes(clock, 30ms));
    EXPECT_EQ(single, 0);
    EXPECT_EQ(periodic, 0);
}

TEST(SystemClock, SleepResumesTheCoroutineAfterTheDelay)
{
    SystemClock clock;
    const Instant started = clock.now();
    test::waitFor(clock.sleep(15ms));
    EXPECT_GE(clock.now() - started, 15ms - kTolerance);
}
