/*
 * Checks the guard that work on the cache passes through: it runs an action, counts it while it
 * runs, refuses new work once sealed and can wait for running work to end. The action receives a
 * scope, which nested work hands back in order to run although the guard is sealed. Time comes
 * from a fake clock, so delays pass only when a test advances it.
 */
#include "event_loop.h"
#include "fake_clock.h"
#include "features/cache/data/cache_guard.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

class CacheGuardTest : public ::testing::Test {
protected:
    FakeClock clock;
    std::shared_ptr<CacheGuard> guard = CacheGuard::create(clock);
};

} // namespace

TEST_F(CacheGuardTest, ValueAndFailureOfTheActionPassThrough)
{
    auto value = [](GuardScope) -> QCoro::Task<int> { co_return 7; };
    EXPECT_EQ(test::waitFor(guard->run(value)), 7);
    auto failing = [](GuardScope) -> QCoro::Task<> {
        throw std::runtime_error("write failed");
        co_return;
    };
    EXPECT_THROW(test::waitFor(guard->run(failing)), std::runtime_error);
    // A throwing action must give its place in the count back too, or a later wait for quiet would
    // run into its time limit.
    EXPECT_EQ(guard->running(), 0);
}

TEST_F(CacheGuardTest, SealedGuardRefusesNewWorkWithoutRunningIt)
{
    guard->seal();
    bool ran = false;
    auto action = [&ran](GuardScope) -> QCoro::Task<> {
        ran = true;
        co_return;
    };
    EXPECT_THROW(test::waitFor(guard->run(action)), CacheSealedException);
    EXPECT_FALSE(ran);
    try {
        test::waitFor(guard->run(action));
    } catch (const CacheSealedException &error) {
        EXPECT_STREQ(error.what(), "the cache is closed while the app stops");
    }

    guard->unseal();
    test::waitFor(guard->run(action));
    EXPECT_TRUE(ran);
}

TEST_F(CacheGuardTest, NestedWorkRunsDirectlyEvenAfterASeal)
{
    auto other = CacheGuard::create(clock);
    int runningInside = -1;
    bool nestedRan = false;
    bool foreignScopeRefused = false;
    auto outer = [&](GuardScope scope) -> QCoro::Task<int> {
        co_await clock.sleep(1s);
        guard->seal(); // an update shutdown starts while the outer work runs
        auto inner = [&](GuardScope) -> QCoro::Task<int> {
            runningInside = guard->running();
            nestedRan = true;
            co_return 2;
        };
        // The scope of the running outer work opens the sealed guard. The inner work returns 2 and
        // the outer adds 1, hence the 3 checked below.
        const int nested = co_await guard->run(scope, inner);
        // A token of another guard does not open this one.
        other->seal();
        try {
            co_await other->run(scope, inner);
        } catch (const CacheSealedException &) {
            foreignScopeRefused = true;
        }
        co_return nested + 1;
    };
    auto task = guard->run(outer);
    EXPECT_EQ(guard->running(), 1);
    clock.advance(1s);
    EXPECT_EQ(test::waitFor(std::move(task)), 3);
    EXPECT_TRUE(nestedRan);
    EXPECT_EQ(runningInside, 1); // not counted twice
    EXPECT_TRUE(foreignScopeRefused);
    EXPECT_EQ(guard->running(), 0);
}

TEST_F(CacheGuardTest, WaitForQuietWaitsAtMostTwoSeconds)
{
    struct Case {
        const char *name;
        std::optional<Duration> work; // none: nothing runs
        Duration advance;             // time moved before the answer is there
        bool quiet;
    };
    const Case cases[] = {
        {"nothing runs", std::nullopt, 0s, true},
        {"work ends after 1 s", 1s, 1s, true},
        {"work runs 3 s", 3s, 2s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto caseGuard = CacheGuard::create(clock);
        std::optional<QCoro::Task<>> work;
        if (c.work) {
            auto action = [this, duration = *c.work](GuardScope) -> QCoro::Task<> {
                co_await clock.sleep(duration);
            };
            work = caseGuard->run(action);
        }
        std::optional<bool> answer;
        auto waiting = [&]() -> QCoro::Task<> { answer = co_await caseGuard->waitForQuiet(); };
        auto waiter = waiting();
        // Lets the waiter start before time moves, so that its limit counts from the current clock
        // time.
        test::drain();
        if (c.advance > 0s) {
            EXPECT_FALSE(answer.has_value());
            // Stopping 1 ms short pins down the moment: with work of 3 s the answer must be
            // missing at 1.999 s and be there, as false, at 2 s.
            clock.advance(c.advance - 1ms);
            test::drain();
            EXPECT_FALSE(answer.has_value());
            clock.advance(1ms);
        }
        ASSERT_TRUE(test::runUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.quiet);
        if (work) {
            // The 3 s work is still running after its false answer and has to finish before the
            // count can be 0.
            clock.advance(*c.work);
            test::waitFor(std::move(*work));
        }
        EXPECT_EQ(caseGuard->running(), 0);
    }
}
