/*
 * Tells the time from the machine's clocks or from a virtual clock that Follow sets.
 * NowMilliseconds chooses between them on each call, while the Machine functions read the real
 * clocks whatever the mode. An environment variable, read once, can make machine time run faster
 * or slower, counted from the first reading.
 */
#include "engine/WallClock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace Engine {

namespace {

std::atomic<bool> s_virtual{false};
std::atomic<int64_t> s_virtualMs{0};

// Where the machine's clocks stood at the first reading, and how fast they
// are made to run from there.
struct Machine {
    std::chrono::system_clock::time_point systemStart = std::chrono::system_clock::now();
    std::chrono::steady_clock::time_point steadyStart = std::chrono::steady_clock::now();
    double rate = 1;

    Machine() {
        if (const char* text = std::getenv(WallClock::RATE_VARIABLE)) {
            char* end = nullptr;
            const double value = std::strtod(text, &end);
            // The whole text must be a finite number above zero: "2.5" is taken, while "2x", "0"
            // and "inf" leave the rate at 1.
            if (end != text && *end == '\0' && std::isfinite(value) && value > 0) rate = value;
        }
    }
};

const Machine& TheMachine() {
    static const Machine machine;
    return machine;
}

}  // namespace

namespace WallClock {

int64_t NowMilliseconds() {
    if (s_virtual.load(std::memory_order_acquire)) return VIRTUAL_START_MS + s_virtualMs.load(std::memory_order_acquire);
    return MachineMilliseconds();
}

int64_t MachineMilliseconds() {
    using namespace std::chrono;
    const Machine& m = TheMachine();
    const auto start = duration_cast<milliseconds>(m.systemStart.time_since_epoch()).count();
    if (m.rate == 1) return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // At rate 10, 1500 ms after the first reading counts as 15000 ms past the start.
    const double elapsed = duration<double, std::milli>(system_clock::now() - m.systemStart).count();
    return start + static_cast<int64_t>(std::llround(elapsed * m.rate));
}

double MachineSeconds() {
    using namespace std::chrono;
    const Machine& m = TheMachine();
    return duration<double>(steady_clock::now() - m.steadyStart).count() * m.rate;
}

}  // namespace WallClock

namespace WallClockControl {
void Follow(bool virtualClock, double unscaledSeconds) {
    // The offset is stored before the flag, so a reader that sees the virtual clock switched on
    // also sees its offset.
    s_virtualMs.store(static_cast<int64_t>(std::llround(unscaledSeconds * 1000)), std::memory_order_release);
    s_virtual.store(virtualClock, std::memory_order_release);
}
}  // namespace WallClockControl

}  // namespace Engine
