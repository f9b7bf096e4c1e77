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
    int64_t buffer, interval, ahead;
    int64_t expected;
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

class LatencyPlanNeedTest : public ::testing::TestWithParam<PlanCase> {};

// Frame interval + how far the device ran ahead + one buffer + 192 of margin,
// in steps of 64, within [1024, 2048].
TEST_P(LatencyPlanNeedTest, CoversTheLongestFrameTheDeviceLeadAndABuffer) {
    const PlanCase c = GetParam();
    LatencyPlan plan(c.buffer);
    for (int i = 0; i < LatencyPlan::WINDOW_FRAMES; ++i) plan.AddFrame(c.interval, c.ahead);
    EXPECT_EQ(plan.needed(), c.expected);
    plan.Update(true);
    EXPECT_EQ(plan.current(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LatencyPlanNeedTest,
    ::testing::Values(PlanCase{"fps60", 512, 800, 256, 1792},  // 1,760 rounded up
                      PlanCase{"fps144SmallBuffer", 256, 333, 0, 1024},
                      PlanCase{"fps30", 512, 1600, 256, 2048},
                      PlanCase{"deviceBehindTheClock", 512, 800, -300, 1536}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LatencyPlanTest, StartsAtTheMostUntilAWindowIsMeasured) {
    LatencyPlan plan(256);
    for (int i = 0; i + 1 < LatencyPlan::WINDOW_FRAMES; ++i) plan.AddFrame(400, 0);
    plan.Update(true);
    EXPECT_EQ(plan.current(), LatencyPlan::MAXIMUM);
    plan.AddFrame(400, 0);
    plan.Update(true);
    EXPECT_EQ(plan.current(), LatencyPlan::MINIMUM);
}

// A long frame raises it at once, sound or not; it comes down only once the
// long frame has left the window and nothing sounds.
TEST(LatencyPlanTest, RisesAtOnceAndFallsOnlyWhileQuiet) {
    LatencyPlan plan(512);
    for (int i = 0; i < LatencyPlan::WINDOW_FRAMES; ++i) plan.AddFrame(800, 0);
    plan.Update(true);
    ASSERT_EQ(plan.current(), 1536);
    plan.AddFrame(1200, 0);
    plan.Update(false);
    EXPECT_EQ(plan.current(), 1920);
    for (int i = 0; i < LatencyPlan::WINDOW_FRAMES; ++i) plan.AddFrame(800, 0);
    plan.Update(false);
    EXPECT_EQ(plan.current(), 1920) << "held while something sounds";
    plan.Update(true);
    EXPECT_EQ(plan.current(), 1536);
}

}  // namespace
