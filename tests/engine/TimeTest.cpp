// The frame clock on the virtual clock: frame durations, the time scale, the
// long-frame cap and the fixed steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Time.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// The world and the clock are global, so both ends of a test put them back to a virtual 60 frames
// a second, leaving nothing for the next test in the process.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::instance().Reset();
        TimeControl::Reset();
        TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
    }
    void TearDown() override {
        World::instance().Reset();
        TimeControl::Reset();
        TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
    }
    // A frame of the clock alone; returns how many fixed steps it ran.
    static int ClockFrame() {
        // Advances the clock without stepping the world. The steps are then taken until none is
        // due, since BeginFrame alone runs none of them.
        TimeControl::BeginFrame();
        int steps = 0;
        while (TimeControl::TakeFixedStep()) ++steps;
        return steps;
    }
};

TEST_F(TimeTest, FrameDurationsAndTheTimeScale) {
    struct Case {
        const char* name;
        float frameSeconds;
        float scale;
        float expectedScale;
        float expectedDelta;
    };
    const std::vector<Case> cases = {
        {"normal", 1 / 60.f, 1, 1, 1 / 60.f},
        {"half speed", 1 / 60.f, 0.5f, 0.5f, 1 / 120.f},
        {"stopped", 1 / 60.f, 0, 0, 0},
        {"negative scale stops", 1 / 60.f, -2, 0, 0},
        {"a long frame counts as a third of a second", 0.5f, 1, 1, 1 / 3.f},
        {"the cap applies before the scale", 0.5f, 0.5f, 0.5f, 1 / 6.f},
    };
    for (const Case& c : cases) {
        // Called by hand so that frame count and times start from zero for each case, not just
        // once for the table.
        SetUp();
        TimeControl::UseVirtualClock(true, c.frameSeconds);
        Time::SetTimeScale(c.scale);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.expectedScale) << c.name;
        for (int i = 1; i <= 4; ++i) {
            World::instance().Step();
            EXPECT_EQ(Time::frameCount(), i) << c.name;
            // Compared exactly: neither the cap nor the scale may touch the real duration. A 0.5 s
            // frame at scale 0.5 still reads 0.5 here, while its delta is 1/3 x 0.5 = 1/6. Scaling
            // first would give 0.25, which the cap would let through.
            EXPECT_EQ(Time::unscaledDeltaTime(), c.frameSeconds) << c.name << ": real frames are exact";
            EXPECT_FLOAT_EQ(Time::deltaTime(), c.expectedDelta) << c.name;
        }
        EXPECT_NEAR(Time::unscaledTime(), 4.0 * c.frameSeconds, 1e-6) << c.name;
        EXPECT_EQ(Time::realtimeSinceStartup(), Time::unscaledTime()) << c.name << ": real time is virtual too";
        EXPECT_NEAR(Time::time(), 4.0 * c.expectedDelta, 1e-6) << c.name;
        EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 1 / 3.f) << c.name;
        TearDown();
    }
}

TEST_F(TimeTest, GameTimeStopsAndResumesWhileRealTimeRuns) {
    World::instance().Step();
    Time::SetTimeScale(0);
    for (int i = 0; i < 5; ++i) World::instance().Step();
    // Seven frames run in this test, five of them at scale 0, so game time counts 1 and later 2
    // frames while real time counts 6 here.
    EXPECT_NEAR(Time::time(), 1 / 60.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 6 / 60.0, 1e-6);
    Time::SetTimeScale(1);
    World::instance().Step();
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1 / 60.f);
    EXPECT_NEAR(Time::time(), 2 / 60.0, 1e-6);
    EXPECT_EQ(Time::frameCount(), 7);
}

TEST_F(TimeTest, FixedStepsFollowGameTime) {
    ASSERT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    std::vector<int> steps;
    for (int i = 0; i < 12; ++i) steps.push_back(ClockFrame());
    // Five 20 ms steps in every six 16.7 ms frames, never ahead of game time.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
    EXPECT_LE(TimeControl::fixedTime(), Time::time() + 1e-9);

    Time::SetTimeScale(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ClockFrame(), 0) << "no fixed steps while game time stands still";
}

TEST_F(TimeTest, FixedStepsPerFrameAreBoundedAndTheBacklogIsDropped) {
    TimeControl::UseVirtualClock(true, 0.5f);  // a third of a second of game time a frame: 16 steps' worth
    for (int i = 0; i < 3; ++i) {
        // 1/3 s holds 16 whole steps of 0.02 s, but a frame runs 8 at most. The rest is dropped,
        // not carried over, or the lag would grow by about 0.17 s a frame.
        EXPECT_EQ(ClockFrame(), 8);
        EXPECT_LE(Time::time() - TimeControl::fixedTime(), Time::fixedDeltaTime() + 1e-6)
            << "left behind no more than one step";
    }
    TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
    for (int i = 0; i < 6; ++i) EXPECT_LE(ClockFrame(), 1) << "back to normal frames, no catching up";
}

TEST_F(TimeTest, SettingsRoundTrip) {
    // Zero and negative rates are stored as given, not clamped.
    for (int fps : {60, 30, 0, -1}) {
        Time::SetTargetFrameRate(fps);
        EXPECT_EQ(Time::targetFrameRate(), fps);
    }
    Time::SetFixedDeltaTime(0.01f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
    EXPECT_TRUE(Time::isVirtualClock());
    EXPECT_FLOAT_EQ(TimeControl::virtualFrameSeconds(), 1 / 60.f);
}

// Uneven frames for tests of what must not hang on frame times: bounded,
// repeatable from the seed, and gone again when the clock is set anew.
TEST_F(TimeTest, JitteredVirtualFramesStayInBoundsAndRepeatFromTheirSeed) {
    const float step = 0.05f;
    auto run = [&](uint32_t seed) {
        TimeControl::Reset();
        TimeControl::UseVirtualClock(true, step);
        // Jitter is set after the clock, because choosing the clock anew clears it, as the end of
        // this test checks.
        TimeControl::SetVirtualFrameJitter(0.5f, seed);
        std::vector<float> frames;
        for (int i = 0; i < 200; ++i) {
            ClockFrame();
            frames.push_back(Time::unscaledDeltaTime());
        }
        return frames;
    };
    const std::vector<float> first = run(7);
    float shortest = step, longest = step;
    for (float f : first) {
        shortest = std::min(shortest, f);
        longest = std::max(longest, f);
    }
    EXPECT_GE(shortest, step * 0.5f);
    EXPECT_LE(longest, step * 1.5f);
    // Frames may last 0.025 to 0.075 s. Of the 200, at least one must fall below 0.03 and one
    // above 0.07, so a jitter that stays near the middle fails.
    EXPECT_LT(shortest, step * 0.6f) << "the whole range is used";
    EXPECT_GT(longest, step * 1.4f);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);

    TimeControl::UseVirtualClock(true, step);
    ClockFrame();
    EXPECT_EQ(Time::unscaledDeltaTime(), step);
}

}  // namespace
