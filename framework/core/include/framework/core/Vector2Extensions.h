#pragma once

#include "engine/Math.h"

namespace Korvel::Framework {

// Operations on 2D vectors (see ArrayExtensions.h for how extensions are written).
class Vector2Extensions {
public:
    // Component-wise product.
    static constexpr Engine::Vec2 MultipliedBy(Engine::Vec2 a, Engine::Vec2 b) { return {a.x * b.x, a.y * b.y}; }

    // Counter-clockwise by the angle.
    static Engine::Vec2 Rotate(Engine::Vec2 v, float degrees);
    static Engine::Vec2 RotateRadians(Engine::Vec2 v, float radians);

    // Degrees in [0, 360) from the +y axis towards +x: (0, 1) is 0, (1, 0) is 90.
    static float ToAngle(Engine::Vec2 v);

    // A draw from the shared random generator between v.x and v.y, both included.
    static float RandomWithin(Engine::Vec2 v);
};

}  // namespace Korvel::Framework
