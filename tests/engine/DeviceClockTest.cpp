// The device clock against simulated devices: one that keeps the nominal
// rate, one that runs slow as drivers pacing themselves by sleeping do, and
// one that stalls.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "engine/audio/DeviceClock.h"

using Engine::DeviceClock;

namespace {

constexpr double RATE = 48000;
constexpr int64_t BUFFER = 480;

// Renders whole buffers at its own rate, each published when its callback
// runs, and can stall for a while (its count stands still, then goes on).
struct SimulatedDevice {
    double rate;
    double stallAt = -1, stallFor = 0;
    int64_t Rendered(double t) const {
        if (stallAt >= 0 && t > stallAt) t = t < stallAt + stallFor ? stallAt : t - stallFor;
        return BUFFER * (static_cast<int64_t>(std::floor(t * rate / BUFFER)) + 1);
    }
};

struct ClockCase {
    const char* name;
    double deviceRate;
    friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
};

class DeviceClockFollowTest : public ::testing::TestWithParam<ClockCase> {};

// Over half a minute of uneven 60 fps frames the clock learns the device's
// rate and stays within half a buffer of its staircase, without starting
// afresh once: what the player is said to hear is what the device renders.
TEST_P(DeviceClockFollowTest, LearnsTheDeviceRateAndStaysOnItsCount) {
    const SimulatedDevice device{GetParam().deviceRate};
    DeviceClock clock(RATE);
    uint32_t noise = 12345;
    int reanchors = 0;
    int64_t worst = 0;
    double t = 0.1;
    for (int frame = 0; frame < 1800; ++frame) {
        noise = noise * 1664525u + 1013904223u;
        t += 1.0 / 60 + (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.006;
        const DeviceClock::Followed f = clock.Follow(t, device.Rendered(t));
        if (frame == 0) continue;
        reanchors += !f.ahead;
        if (frame > 600 && f.ahead) worst = std::max<int64_t>(worst, std::llabs(*f.ahead));
    }
    EXPECT_EQ(reanchors, 0);
    EXPECT_LE(worst, BUFFER) << "samples between the clock and the device's count";
    EXPECT_NEAR(clock.rate(), device.rate, device.rate * 1e-3);
    // Two moments a frame apart map as far apart as the device renders in a frame.
    EXPECT_NEAR(static_cast<double>(clock.SampleOf(t + 1.0 / 60) - clock.SampleOf(t)), device.rate / 60, 2);
    EXPECT_EQ(clock.SampleOf(clock.MomentOf(123456789)), 123456789);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceClockFollowTest,
                         ::testing::Values(ClockCase{"atTheNominalRate", RATE},
                                           ClockCase{"twoPercentSlow", RATE * 0.98},
                                           ClockCase{"crystalFast", RATE * 1.0001}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stall of the device starts the mapping afresh at its count, once, and the
// clock settles on the device again with the rate it had learnt.
TEST(DeviceClockTest, AStallStartsAfreshOnceAndKeepsTheRate) {
    const SimulatedDevice device{RATE * 0.98, 10.0, 0.15};
    DeviceClock clock(RATE);
    int reanchors = 0;
    int64_t reanchoredBy = 0, worstAfter = 0;
    for (int frame = 0; frame < 1800; ++frame) {
        const double t = 0.1 + frame / 60.0;
        const DeviceClock::Followed f = clock.Follow(t, device.Rendered(t));
        if (frame == 0) continue;
        if (!f.ahead) {
            ++reanchors;
            reanchoredBy = f.reanchoredBy;
        } else if (t > 12.0) {
            worstAfter = std::max<int64_t>(worstAfter, std::llabs(*f.ahead));
        }
    }
    EXPECT_EQ(reanchors, 1);
    EXPECT_GT(reanchoredBy, DeviceClock::REANCHOR) << "the device fell behind the clock";
    EXPECT_LE(worstAfter, BUFFER);
    EXPECT_NEAR(clock.rate(), RATE * 0.98, RATE * 1e-3);
}

}  // namespace
