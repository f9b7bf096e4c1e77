#pragma once

#include "engine/Time.h"
#include "engine/World.h"
#include "tween/Tween.h"

// The world every tween test runs in: a fresh engine world on the virtual clock
// with frames of a chosen length, and no tweens left over from other tests.
namespace TweenTestWorld {

inline void Begin(float frameSeconds) {
    Engine::World::instance().Reset();
    Engine::TimeControl::Reset();
    Engine::TimeControl::UseVirtualClock(true, frameSeconds);
    Tween::Reset();
}

inline void End() {
    Tween::Reset();
    Engine::World::instance().Reset();
}

inline void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::World::instance().Step();
}

}  // namespace TweenTestWorld
