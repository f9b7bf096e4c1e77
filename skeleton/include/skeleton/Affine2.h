#pragma once

#include "engine/Math.h"

namespace Skeleton {

// A 2D affine map: p -> (a * p.x + c * p.y + x, b * p.x + d * p.y + y).
// (a, b) is where the unit x axis goes and (c, d) where the unit y axis goes,
// so a bone's world matrix also tells which way its axes point. A full matrix
// rather than position/rotation/scale, because a rotated child under a parent
// scaled unevenly is sheared, and the picture must show that.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;

    constexpr bool operator==(const Affine2&) const = default;

    static constexpr Affine2 Identity() { return {}; }
    // Scale first, then rotate (degrees, counter-clockwise with y up), then move.
    static Affine2 FromParts(Engine::Vec2 translation, float rotationDegrees, Engine::Vec2 scale);
    // The map through three images: of the origin, of (1, 0) and of (0, 1).
    static constexpr Affine2 FromImages(Engine::Vec2 origin, Engine::Vec2 unitX, Engine::Vec2 unitY) {
        return {unitX.x - origin.x, unitX.y - origin.y, unitY.x - origin.x, unitY.y - origin.y, origin.x, origin.y};
    }

    constexpr Engine::Vec2 Apply(Engine::Vec2 p) const { return {a * p.x + c * p.y + x, b * p.x + d * p.y + y}; }
    // `this` after `inner`: (A * B).Apply(p) == A.Apply(B.Apply(p)).
    constexpr Affine2 operator*(const Affine2& inner) const {
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b, a * inner.c + c * inner.d,
                b * inner.c + d * inner.d, a * inner.x + c * inner.y + x, b * inner.x + d * inner.y + y};
    }
    constexpr Engine::Vec2 translation() const { return {x, y}; }
};

// Sine and cosine of an angle in degrees, exact at multiples of 90 so that
// quarter turns leave no stray 1e-8 behind.
void SinCosDegrees(float degrees, float& sine, float& cosine);

}  // namespace Skeleton
