// The beat clock on its own: beats on the sample grid whatever the frame
// times, several beats due at once, a new length, a restart.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/BeatClock.h"

namespace {

struct FrameCase {
    const char* name;
    std::function<double(int frame)> seconds;  // the frame's duration
};

// Frames shorter than a beat: every beat is reported once, on the first frame
// whose sample reaches it, and lies exactly on restart + k × length.
TEST(BeatClockTest, ReportsEveryBeatOnTheGridWhateverTheFrameTimes) {
    const int64_t length = BeatClock::SamplesOf(0.53);
    ASSERT_EQ(length, 25440);
    const FrameCase cases[] = {
        {"60 fps", [](int) { return 1 / 60.0; }},
        {"30 fps", [](int) { return 1 / 30.0; }},
        {"20 fps", [](int) { return 1 / 20.0; }},
        {"uneven", [](int f) { return (f * 7919 % 97) / 97.0 * 0.045 + 0.005; }},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        BeatClock clock(length);
        const int64_t start = 12345;
        clock.Restart(start);
        double t = start / 48000.0;
        int64_t previous = start;
        int beats = 0;
        for (int f = 0; beats < 100; ++f) {
            t += c.seconds(f);
            const int64_t now = std::llround(t * 48000);
            const std::optional<int64_t> beat = clock.Advance(now);
            const int64_t due = start + (beats + 1) * length;
            if (now >= due) {
                ASSERT_TRUE(beat) << "frame " << f;
                EXPECT_EQ(*beat, due);
                EXPECT_LT(previous, due) << "reported on the first frame to reach it";
                ++beats;
            } else {
                ASSERT_FALSE(beat) << "frame " << f;
            }
            previous = now;
        }
        EXPECT_EQ(clock.beats(), 100);
    }
}

TEST(BeatClockTest, AStallReportsOnlyTheNewestBeatAndTheGridGoesOn) {
    BeatClock clock(1000);
    EXPECT_FALSE(clock.Advance(5000)) << "not running before the first restart";
    clock.Restart(100);
    EXPECT_FALSE(clock.Advance(1099));
    EXPECT_EQ(clock.Advance(3550), 3100);
    EXPECT_FALSE(clock.Advance(4000));
    EXPECT_EQ(clock.Advance(4100), 4100);
    EXPECT_EQ(clock.beats(), 4);
}

TEST(BeatClockTest, ANewLengthCountsFromTheCurrentBeatAndARestartFromItsSample) {
    BeatClock clock(1000);
    clock.Restart(0);
    EXPECT_EQ(clock.Advance(2500), 2000);
    clock.SetLength(300);
    EXPECT_EQ(clock.beatStart(), 2000);
    EXPECT_EQ(clock.nextBeat(), 2300);
    EXPECT_EQ(clock.Advance(2300), 2300);
    clock.Restart(2450);
    EXPECT_EQ(clock.beatStart(), 2450);
    EXPECT_FALSE(clock.Advance(2749));
    EXPECT_EQ(clock.Advance(2750), 2750);

    BeatClock none(0);
    EXPECT_EQ(none.length(), 1) << "a beat is at least a sample long";
    EXPECT_EQ(BeatClock::SamplesOf(0.31f), 14880);
    EXPECT_EQ(BeatClock::SamplesOf(NAN), 0);
}

}  // namespace
