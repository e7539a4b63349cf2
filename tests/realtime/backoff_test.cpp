// Reconnect delays: doubling caps up to 30 s, uniform whole milliseconds over 0..cap.

#include "features/realtime/data/backoff.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

TEST(Backoff, CapsDoubleFromOneSecondUpToThirtyAndResetStartsOver)
{
    std::vector<qint64> asked;
    // The random source is handed the cap in milliseconds and returns the draw. Returning the
    // maximum makes each delay equal its cap, which lets the caps be checked exactly.
    Backoff backoff([&asked](qint64 maxInclusive) {
        asked.push_back(maxInclusive);
        return maxInclusive; // the top of the range is reachable
    });
    const Duration expected[] = {1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s};
    for (const Duration cap : expected)
        EXPECT_EQ(backoff.next(), cap);
    EXPECT_EQ(asked, (std::vector<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    backoff.reset();
    EXPECT_EQ(backoff.next(), 1s);
    // The argument counts attempts from zero: 2^4 gives 16 s, while 2^5 would be 32 s and is cut
    // to 30 s. An attempt of 1000 must not overflow while doubling.
    EXPECT_EQ(Backoff::capFor(0), 1s);
    EXPECT_EQ(Backoff::capFor(4), 16s);
    EXPECT_EQ(Backoff::capFor(5), 30s);
    EXPECT_EQ(Backoff::capFor(1000), 30s);
}

TEST(Backoff, ZeroIsReachableAndOutOfRangeDrawsAreClamped)
{
    Backoff zero([](qint64) { return 0; });
    EXPECT_EQ(zero.next(), 0ms);
    // For the first cap of 1000 this draws 10000, which is cut back to 1000 ms.
    Backoff wild([](qint64 maxInclusive) { return maxInclusive * 10; });
    EXPECT_EQ(wild.next(), 1s);
}

TEST(Backoff, SeededDrawsStayWithinTheCapAndRepeatForTheSameSeed)
{
    Backoff first(Backoff::seededRandom(42));
    Backoff second(Backoff::seededRandom(42));
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = 0;
    for (int round = 0; round < 2000; ++round) {
        // Both restart together, so `attempt` matches the step each one is on and the same draws
        // are compared.
        first.reset();
        second.reset();
        for (int attempt = 0; attempt < 7; ++attempt) {
            const Duration delay = first.next();
            EXPECT_EQ(delay, second.next());
            ASSERT_GE(delay, 0ms);
            ASSERT_LE(delay, Backoff::capFor(attempt));
            // Durations count microseconds, so a whole millisecond is a multiple of 1000.
            ASSERT_EQ(delay.count() % 1000, 0); // whole milliseconds
            if (attempt == 0) {
                lowest = std::min<qint64>(lowest, delay.count());
                highest = std::max<qint64>(highest, delay.count());
            }
        }
    }
    // Spread over the whole first range, not bunched at one end.
    EXPECT_LT(lowest, 50'000);
    // In microseconds: among 2000 draws from 0 to 1000 ms, some fall in the lowest and the highest
    // 50 ms. The fixed seed keeps the outcome the same from run to run.
    EXPECT_GT(highest, 950'000);
}
