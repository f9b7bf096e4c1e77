#include "framework/core/Vector2Extensions.h"

#include <cmath>

#include "engine/Random.h"

namespace Korvel::Framework {

namespace {
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;
}  // namespace

Engine::Vec2 Vector2Extensions::Rotate(Engine::Vec2 v, float degrees) { return RotateRadians(v, degrees * DEG_TO_RAD); }

Engine::Vec2 Vector2Extensions::RotateRadians(Engine::Vec2 v, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float Vector2Extensions::ToAngle(Engine::Vec2 v) {
    float angle = std::atan2(v.x, v.y) * RAD_TO_DEG;
    if (angle < 0) angle += 360.0f;
    // A hair below 0 rounds up to a full turn in single precision; the range is [0, 360).
    if (angle >= 360.0f) angle = 0.0f;
    return angle;
}

float Vector2Extensions::RandomWithin(Engine::Vec2 v) { return Engine::Random::Range(v.x, v.y); }

}  // namespace Korvel::Framework
