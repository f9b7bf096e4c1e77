/*
 * Keeps the engine's frame clock in one shared state, fed by the machine clock or by a virtual
 * clock with set frame lengths. BeginFrame advances unscaled time by the frame's length and game
 * time by the capped, scaled length. TakeFixedStep then moves fixed time towards game time one
 * step per call, so it belongs after BeginFrame, repeated until it returns false. There is no
 * locking here.
 */
#include "engine/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/WallClock.h"

namespace Engine {

namespace {

struct TimeState {
    float delta = 0, unscaledDelta = 0, scale = 1, fixedDelta = 0.02f, maxDelta = 1.0f / 3.0f;
    double time = 0, unscaled = 0, fixedTime = 0;
    long frame = 0;
    int targetFps = -1;
    bool virtualClock = false;
    float virtualFrame = 1.0f / 60.0f;
    float jitter = 0;
    uint64_t jitterState = 0;
    bool started = false;
    double start = WallClock::MachineSeconds(), last = start;
    int fixedStepsThisFrame = 0;
};
TimeState& S() {
    static TimeState s;
    return s;
}
constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;

// splitmix64: small, fast and the same on every platform.
uint64_t NextJitterBits(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Takes the top 53 bits, as many as a double holds, to get a number in [0, 1), then spreads it
// around the base length. With a frame of 0.02 and jitter 0.5, lengths run from 0.01 up to 0.03.
float VirtualFrame(TimeState& s) {
    if (s.jitter <= 0) return s.virtualFrame;
    const double unit = static_cast<double>(NextJitterBits(s.jitterState) >> 11) * 0x1.0p-53;  // [0, 1)
    return static_cast<float>(s.virtualFrame * (1.0 + s.jitter * (2.0 * unit - 1.0)));
}
}  // namespace

namespace Time {
float deltaTime() { return S().delta; }
float unscaledDeltaTime() { return S().unscaledDelta; }
double time() { return S().time; }
double unscaledTime() { return S().unscaled; }
double realtimeSinceStartup() {
    if (S().virtualClock) return S().unscaled;
    return WallClock::MachineSeconds() - S().start;
}
float timeScale() { return S().scale; }
void SetTimeScale(float scale) { S().scale = std::max(0.0f, scale); }
long frameCount() { return S().frame; }
float fixedDeltaTime() { return S().fixedDelta; }
void SetFixedDeltaTime(float seconds) { S().fixedDelta = std::max(0.0001f, seconds); }
float maximumDeltaTime() { return S().maxDelta; }
int targetFrameRate() { return S().targetFps; }
void SetTargetFrameRate(int fps) { S().targetFps = fps; }
bool isVirtualClock() { return S().virtualClock; }
}  // namespace Time

namespace TimeControl {
// Restarts times, scale, step and target rate at their defaults but keeps the virtual clock setup;
// the jitter sequence continues instead of restarting from its seed.
void Reset() {
    const TimeState kept = S();
    S() = TimeState{};
    S().virtualClock = kept.virtualClock;
    S().virtualFrame = kept.virtualFrame;
    S().jitter = kept.jitter;
    S().jitterState = kept.jitterState;
    WallClockControl::Follow(kept.virtualClock, 0);
}
void UseVirtualClock(bool on, float frameSeconds) {
    S().virtualClock = on;
    if (frameSeconds > 0) S().virtualFrame = frameSeconds;
    // Jitter is cleared on every call, so SetVirtualFrameJitter has to come afterwards.
    S().jitter = 0;
    WallClockControl::Follow(on, S().unscaled);
}
void SetVirtualFrameJitter(float fraction, uint32_t seed) {
    // The 0.99 cap keeps every virtual frame longer than zero.
    S().jitter = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 0.99f) : 0.0f;
    S().jitterState = seed;
}
float virtualFrameSeconds() { return S().virtualFrame; }

void BeginFrame() {
    TimeState& s = S();
    float real;
    if (!s.started) {
        // The first frame has no previous one to measure against.
        s.started = true;
        real = s.virtualClock ? VirtualFrame(s) : 0.0f;
        s.last = WallClock::MachineSeconds();
    } else if (s.virtualClock) {
        real = VirtualFrame(s);
    } else {
        const double now = WallClock::MachineSeconds();
        real = static_cast<float>(now - s.last);
        s.last = now;
    }
    ++s.frame;
    s.unscaledDelta = real;
    s.unscaled += real;
    WallClockControl::Follow(s.virtualClock, s.unscaled);
    // The cap applies before the scale: a 1 second stall at scale 2 moves game time by about
    // 0.667, while unscaled time still gains the full second.
    s.delta = std::min(real, s.maxDelta) * s.scale;
    s.time += s.delta;
    s.fixedStepsThisFrame = 0;
}

bool TakeFixedStep() {
    TimeState& s = S();
    if (s.fixedStepsThisFrame >= MAX_FIXED_STEPS_PER_FRAME) {
        // Too far behind: drop the backlog instead of spiralling.
        s.fixedTime = std::max(s.fixedTime, s.time - s.fixedDelta);
        return false;
    }
    // The small tolerance keeps rounding from delaying a step that is just due. At 1/60 second
    // frames and 0.02 steps, the first frame takes none and the second takes one.
    if (s.fixedTime + s.fixedDelta > s.time + 1e-9) return false;
    s.fixedTime += s.fixedDelta;
    ++s.fixedStepsThisFrame;
    return true;
}
double fixedTime() { return S().fixedTime; }
}  // namespace TimeControl

}  // namespace Engine
