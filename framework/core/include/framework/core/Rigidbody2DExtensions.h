#pragma once

#include "engine/Math.h"
#include "engine/Rigidbody2D.h"

namespace Korvel::Framework {

// Operations on 2D bodies (see ArrayExtensions.h for how extensions are written).
class Rigidbody2DExtensions {
public:
    // Pushes the body away from `explosionPosition`. With d = body position -
    // explosion position, the direction is d normalised, or (d.x, d.y +
    // upwardsModifier) normalised when upwardsModifier is not 0 (the blast
    // lifts as well as pushes). The strength falls linearly from
    // `explosionForce` at the centre to 0 at `explosionRadius`:
    // explosionForce x (1 - clamp(|d| / explosionRadius, 0, 1)).
    // No force at all when the radius is not above 0, or when the direction
    // is undefined (its vector no longer than 1e-5: a body at the centre
    // without an upwards modifier). A null body throws std::invalid_argument.
    static void AddExplosionForce(Engine::Rigidbody2D* rb, float explosionForce, Engine::Vec2 explosionPosition,
                                  float explosionRadius, float upwardsModifier = 0,
                                  Engine::ForceMode2D mode = Engine::ForceMode2D::Force);
};

}  // namespace Korvel::Framework
