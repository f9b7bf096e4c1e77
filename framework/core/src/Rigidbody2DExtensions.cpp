#include "framework/core/Rigidbody2DExtensions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Korvel::Framework {

using Engine::Vec2;

namespace {
constexpr float MIN_DIRECTION_LENGTH = 1e-5f;

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
}  // namespace

void Rigidbody2DExtensions::AddExplosionForce(Engine::Rigidbody2D* rb, float explosionForce, Vec2 explosionPosition,
                                              float explosionRadius, float upwardsModifier, Engine::ForceMode2D mode) {
    if (!rb) throw std::invalid_argument("Rigidbody2DExtensions::AddExplosionForce: no body");
    // A blast with no reach moves nothing (and would divide by 0 below).
    if (!(explosionRadius > 0)) return;

    // From the blast towards the body: an explosion pushes.
    const Vec2 d = rb->position() - explosionPosition;
    const float distance = Length(d);
    const Vec2 towards = upwardsModifier == 0 ? d : Vec2{d.x, d.y + upwardsModifier};
    const float length = upwardsModifier == 0 ? distance : Length(towards);
    // A body at the very centre has no way out to be pushed along.
    if (!(length > MIN_DIRECTION_LENGTH)) return;

    const float strength = explosionForce * (1 - std::clamp(distance / explosionRadius, 0.0f, 1.0f));
    rb->AddForce(towards * (strength / length), mode);
}

}  // namespace Korvel::Framework
