// The date the program reads: the machine's on the real clock, the virtual
// clock's own on the virtual clock (a fixed start plus the run's time).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "engine/Time.h"
#include "engine/WallClock.h"

using namespace Engine;

namespace {

int64_t SystemMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(WallClockTest, TheVirtualClockHasItsOwnDateAndTheRealClockTheMachines) {
    TimeControl::Reset();
    TimeControl::UseVirtualClock(true, 0.25f);
    EXPECT_EQ(WallClock::NowMilliseconds(), WallClock::VIRTUAL_START_MS);
    for (int i = 0; i < 10; ++i) TimeControl::BeginFrame();
    EXPECT_EQ(WallClock::NowMilliseconds(), WallClock::VIRTUAL_START_MS + 2500);

    // The tests run with the machine's clock at its own rate.
    ASSERT_EQ(std::getenv(WallClock::RATE_VARIABLE), nullptr);
    TimeControl::UseVirtualClock(false);
    EXPECT_NEAR(static_cast<double>(WallClock::NowMilliseconds()), static_cast<double>(SystemMilliseconds()), 1000.0);

    TimeControl::Reset();
    TimeControl::UseVirtualClock(true, 1.0f / 60.0f);
    EXPECT_EQ(WallClock::NowMilliseconds(), WallClock::VIRTUAL_START_MS);
}

}  // namespace
