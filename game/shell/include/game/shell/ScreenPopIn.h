#pragma once

#include "engine/Object.h"
#include "engine/Transform.h"
#include "tween/Handle.h"

namespace Game {

// How the settings and pause screens open: `root` shown at scale 0, then
// scaled to 1 over POP_IN_SECONDS with a short overshoot. `tween` is the
// screen's one pending opening, killed before a new one starts. The pop-in
// runs on real time, so the pause screen opens while the time scale is 0.
constexpr float POP_IN_SECONDS = 0.2f;
void PopIn(Engine::Transform* root, Tween::Handle& tween);

}  // namespace Game
