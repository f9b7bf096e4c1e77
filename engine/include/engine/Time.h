#pragma once

#include <cstdint>

namespace Engine {

// The frame clock. Game time is scaled by timeScale (0 stops it); real time is
// not. When the engine runs on the virtual clock (tests, automation, headless
// runs) every frame lasts exactly the fixed frame duration and real time is
// virtual too, so a session replays identically.
namespace Time {
float deltaTime();              // scaled duration of this frame, seconds
float unscaledDeltaTime();      // real duration of this frame
double time();                  // game time since start
double unscaledTime();          // real time since start, at this frame's beginning
double realtimeSinceStartup();  // real time now (virtual clock: same as unscaledTime)
float timeScale();
void SetTimeScale(float scale);  // negative values become 0
long frameCount();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float maximumDeltaTime();        // a longer real frame counts as this much
int targetFrameRate();           // <= 0: as fast as presenting allows
void SetTargetFrameRate(int fps);
bool isVirtualClock();
}  // namespace Time

// Used by the frame loop only.
namespace TimeControl {
void Reset();                                   // frame 0, clocks at 0
void UseVirtualClock(bool on, float frameSeconds = 1.0f / 60.0f);
// Uneven virtual frames, for testing what must not depend on frame times:
// from the next frame on each lasts frameSeconds × a factor drawn evenly from
// [1 - fraction, 1 + fraction] by a generator of its own seeded with `seed`
// (the shared random generator is left alone), so a run still repeats
// exactly. 0 (the default, and what UseVirtualClock sets) makes frames even.
void SetVirtualFrameJitter(float fraction, uint32_t seed = 0);
float virtualFrameSeconds();
// Starts a frame: measures (or, on the virtual clock, assumes) its duration.
void BeginFrame();
// Consumes one fixed step if game time has run far enough ahead.
bool TakeFixedStep();
double fixedTime();
}  // namespace TimeControl

}  // namespace Engine
