#include "engine/Time.h"

#include <algorithm>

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
    bool started = false;
    double start = WallClock::MachineSeconds(), last = start;
    int fixedStepsThisFrame = 0;
};
TimeState& S() {
    static TimeState s;
    return s;
}
constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;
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
void Reset() {
    bool virt = S().virtualClock;
    float frame = S().virtualFrame;
    S() = TimeState{};
    S().virtualClock = virt;
    S().virtualFrame = frame;
    WallClockControl::Follow(virt, 0);
}
void UseVirtualClock(bool on, float frameSeconds) {
    S().virtualClock = on;
    if (frameSeconds > 0) S().virtualFrame = frameSeconds;
    WallClockControl::Follow(on, S().unscaled);
}
float virtualFrameSeconds() { return S().virtualFrame; }

void BeginFrame() {
    TimeState& s = S();
    float real;
    if (!s.started) {
        // The first frame has no previous one to measure against.
        s.started = true;
        real = s.virtualClock ? s.virtualFrame : 0.0f;
        s.last = WallClock::MachineSeconds();
    } else if (s.virtualClock) {
        real = s.virtualFrame;
    } else {
        const double now = WallClock::MachineSeconds();
        real = static_cast<float>(now - s.last);
        s.last = now;
    }
    ++s.frame;
    s.unscaledDelta = real;
    s.unscaled += real;
    WallClockControl::Follow(s.virtualClock, s.unscaled);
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
    if (s.fixedTime + s.fixedDelta > s.time + 1e-9) return false;
    s.fixedTime += s.fixedDelta;
    ++s.fixedStepsThisFrame;
    return true;
}
double fixedTime() { return S().fixedTime; }
}  // namespace TimeControl

}  // namespace Engine
