#pragma once

#include <cstdint>

namespace Engine {

// The date and time as the program may read them. On the real clock that is
// the machine's clock. On the virtual clock it is a fixed date plus the run's
// virtual time, so that a scripted run sees the same dates (and so the same
// install age, the same ad pacing) however fast or slow the machine is. Safe
// from any thread.
namespace WallClock {
// 2024-01-01 00:00:00 UTC: the date a run on the virtual clock starts at.
constexpr int64_t VIRTUAL_START_MS = 1704067200000;
// Environment variable for tests of the above: a positive factor by which the
// machine's clocks run faster (or slower) than they really do, from the
// program's first reading of them.
constexpr const char* RATE_VARIABLE = "BEATSTAGE_WALL_CLOCK_RATE";

// Milliseconds since 1970-01-01 UTC.
int64_t NowMilliseconds();
// The machine's own clocks, whichever clock the run uses: milliseconds since
// 1970, and monotonic seconds from an arbitrary start.
int64_t MachineMilliseconds();
double MachineSeconds();
}  // namespace WallClock

// Fed by the frame clock whenever its mode or its real time changes.
namespace WallClockControl {
void Follow(bool virtualClock, double unscaledSeconds);
}

}  // namespace Engine
