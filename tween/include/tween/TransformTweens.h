#pragma once

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "tween/Handle.h"
#include "tween/Options.h"

namespace Tween {

// Tweens of a transform, from its placement now. Moves in world space write the
// world position; the Local forms write the local one. One-axis forms read the
// other axes afresh at every write, so tweens on different axes combine.
Handle Move(const Engine::Handle<Engine::Transform>& t, Engine::Vec3 end, float duration);
Handle MoveX(const Engine::Handle<Engine::Transform>& t, float end, float duration);
Handle MoveY(const Engine::Handle<Engine::Transform>& t, float end, float duration);
Handle MoveZ(const Engine::Handle<Engine::Transform>& t, float end, float duration);
Handle MoveLocal(const Engine::Handle<Engine::Transform>& t, Engine::Vec3 end, float duration);
Handle MoveLocalX(const Engine::Handle<Engine::Transform>& t, float end, float duration);
Handle MoveLocalY(const Engine::Handle<Engine::Transform>& t, float end, float duration);
Handle MoveLocalZ(const Engine::Handle<Engine::Transform>& t, float end, float duration);

// Local scale: uniform (all three axes to `end`), per axis, or one axis.
Handle Scale(const Engine::Handle<Engine::Transform>& t, float end, float duration);
Handle Scale(const Engine::Handle<Engine::Transform>& t, Engine::Vec3 end, float duration);
Handle ScaleX(const Engine::Handle<Engine::Transform>& t, float end, float duration);
Handle ScaleY(const Engine::Handle<Engine::Transform>& t, float end, float duration);
Handle ScaleZ(const Engine::Handle<Engine::Transform>& t, float end, float duration);

// Euler angles in degrees, world or local.
Handle Rotate(const Engine::Handle<Engine::Transform>& t, Engine::Vec3 endDegrees, float duration,
              AngleMode mode = AngleMode::Shortest);
Handle RotateLocal(const Engine::Handle<Engine::Transform>& t, Engine::Vec3 endDegrees, float duration,
                   AngleMode mode = AngleMode::Shortest);

}  // namespace Tween
