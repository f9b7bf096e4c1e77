// The scheduling latency on a device: what measured frames call for, and when
// it may move.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/audio/LatencyPlan.h"

using Engine::LatencyPlan;

namespace {

struct PlanCase {
    const char* name;
    int64_t interval, ahead;
    int64_t latency, lookAhead;
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

class LatencyPlanNeedTest : public ::testing::TestWithParam<PlanCase> {};

// The look-ahead: the longest frame + 192, in steps of 64, at most 4096. The
// latency: how far the device ran ahead + whatever frame the look-ahead could
// not cover + 192, in steps of 64, within [1024, 2048].
TEST_P(LatencyPlanNeedTest, LooksAheadAFrameAndCoversTheDeviceLead) {
    const PlanCase c = GetParam();
    LatencyPlan plan(480);
    for (int i = 0; i < LatencyPlan::WINDOW_FRAMES; ++i) plan.AddFrame(c.interval, c.ahead);
    EXPECT_EQ(plan.needed(), c.latency);
    plan.Update(true);
    EXPECT_EQ(plan.current(), c.latency);
    EXPECT_EQ(plan.lookAhead(), c.lookAhead);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LatencyPlanNeedTest,
    ::testing::Values(PlanCase{"fps60", 800, 256, 1024, 1024},  // 992 rounded up
                      PlanCase{"fps30", 1600, 256, 1024, 1792},
                      PlanCase{"fps144", 333, 0, 1024, 576},
                      PlanCase{"deviceFarAhead", 800, 1200, 1408, 1024},
                      PlanCase{"deviceBehindTheClock", 800, -300, 1024, 1024},
                      PlanCase{"stallsBeyondTheLookAhead", 5000, 0, 1152, 4096}),  // 904 uncovered
    [](const auto& info) { return std::string(info.param.name); });

TEST(LatencyPlanTest, StartsAtTheMostUntilAWindowIsMeasured) {
    LatencyPlan plan(256);
    for (int i = 0; i + 1 < LatencyPlan::WINDOW_FRAMES; ++i) plan.AddFrame(400, 0);
    plan.Update(true);
    EXPECT_EQ(plan.current(), LatencyPlan::MAXIMUM);
    EXPECT_EQ(plan.lookAhead(), LatencyPlan::MAXIMUM_LOOK_AHEAD);
    plan.AddFrame(400, 0);
    plan.Update(true);
    EXPECT_EQ(plan.current(), LatencyPlan::MINIMUM);
    EXPECT_EQ(plan.lookAhead(), 640);
}

// A device running further ahead raises the latency at once, sound or not; it
// comes down only once that frame has left the window and nothing sounds. The
// look-ahead follows the frames both ways at once: it moves no sound.
TEST(LatencyPlanTest, RisesAtOnceAndFallsOnlyWhileQuiet) {
    LatencyPlan plan(480);
    for (int i = 0; i < LatencyPlan::WINDOW_FRAMES; ++i) plan.AddFrame(800, 0);
    plan.Update(true);
    ASSERT_EQ(plan.current(), 1024);
    plan.AddFrame(1200, 1000);
    plan.Update(false);
    EXPECT_EQ(plan.current(), 1216);
    EXPECT_EQ(plan.lookAhead(), 1408);
    for (int i = 0; i < LatencyPlan::WINDOW_FRAMES; ++i) plan.AddFrame(800, 0);
    plan.Update(false);
    EXPECT_EQ(plan.current(), 1216) << "held while something sounds";
    EXPECT_EQ(plan.lookAhead(), 1024);
    plan.Update(true);
    EXPECT_EQ(plan.current(), 1024);
}

}  // namespace
