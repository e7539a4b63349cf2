// Speaking from levels: warm-up, thresholds over the learned floor, and the hang-over.

#include "features/gazebos/call/gazebo_voice_activity_detector.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// One step of a sequence: the time from the start of the case, the level fed in and the answer
// expected for it.
struct Sample {
    int atMs;
    double level;
    bool speaking;
};

struct DetectorCase {
    const char *name;
    std::vector<Sample> samples;
};

TEST(GazeboVoiceActivityDetectorTest, Sequences)
{
    // In the second case the last level that counts as voice is 0.015 at 525 ms, so speaking holds
    // until 525 + 260 = 785: still true at 784, false at 785. In the fourth, 0.0149 at 525 ms is
    // under the limit and does not extend the hold, which ends at 450 + 260 = 710.
    const DetectorCase cases[] = {
        {"nothing within 450 ms of the start, however loud",
         {{0, 1.0, false}, {100, 1.0, false}, {449, 0.9, false}}},
        {"with a floor of 0.0 exactly 0.025 starts, 0.015 keeps, silence holds 260 ms",
         {{0, 0.0, false},
          {375, 0.0, false},
          {450, 0.025, true},
          {525, 0.015, true},
          {600, 0.0, true},
          {784, 0.0, true},
          {785, 0.0, false}}},
        {"just under the start threshold stays silent",
         {{0, 0.0, false}, {450, 0.0249, false}, {525, 0.0, false}}},
        {"silent again below the continue threshold once the hang-over is over",
         {{0, 0.0, false}, {450, 0.03, true}, {525, 0.0149, true}, {710, 0.0149, false}}},
        {"levels outside 0..1 are clamped", {{0, -3.0, false}, {450, 7.0, true}}},
    };
    for (const DetectorCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new detector for each case, because the floor and the hold carry over from sample to
        // sample.
        GazeboVoiceActivityDetector detector;
        const Instant start = Instant::fromMillis(1'000'000);
        for (const Sample &sample : c.samples) {
            SCOPED_TRACE(sample.atMs);
            EXPECT_EQ(detector.sample(start + std::chrono::milliseconds(sample.atMs), sample.level),
                      sample.speaking);
        }
    }
}

TEST(GazeboVoiceActivityDetectorTest, ALoudWarmUpSampleRaisesTheFloorByAtMostItsShare)
{
    GazeboVoiceActivityDetector detector;
    const Instant start = Instant::fromMillis(5'000);
    detector.sample(start, 0.0);
    EXPECT_DOUBLE_EQ(*detector.noiseFloor(), 0.0);
    EXPECT_DOUBLE_EQ(detector.startThreshold(), 0.025);
    EXPECT_DOUBLE_EQ(detector.continueThreshold(), 0.015);

    detector.sample(start + 100ms, 1.0);
    // The loud sample counts as only 0.04 and weighs 0.35, so the floor goes from 0 to 0.014
    // instead of 0.35. The start threshold becomes 0.014 + 0.018 = 0.032, above the 0.025 of a
    // zero floor.
    EXPECT_NEAR(*detector.noiseFloor(), 0.35 * 0.04, 1e-12);
    EXPECT_NEAR(detector.startThreshold(), 0.35 * 0.04 + 0.018, 1e-12);

    detector.reset();
    EXPECT_FALSE(detector.noiseFloor());
    EXPECT_FALSE(detector.speaking());
}

TEST(GazeboVoiceActivityDetectorTest, TheFloorLearnsSlowlyAndOnlyInSilence)
{
    GazeboVoiceActivityDetector detector;
    const Instant start = Instant::fromMillis(0);
    detector.sample(start, 0.01); // warm-up: floor 0.01
    EXPECT_FALSE(detector.sample(start + 450ms, 0.02)); // below 0.028: learns with weight 0.04
    // 0.01 * 0.96 + 0.02 * 0.04 = 0.0104: one quiet sample moves the floor by 0.0004.
    EXPECT_NEAR(*detector.noiseFloor(), 0.01 * 0.96 + 0.02 * 0.04, 1e-12);
    const double floor = *detector.noiseFloor();
    // If speech were learned, the floor would rise while a person talks and the thresholds would
    // climb with it.
    EXPECT_TRUE(detector.sample(start + 525ms, 0.5)); // voiced: nothing learned
    EXPECT_DOUBLE_EQ(*detector.noiseFloor(), floor);
}

} // namespace
