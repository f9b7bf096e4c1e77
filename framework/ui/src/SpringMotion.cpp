/*
 * Moves a value towards a rest position as a damped spring, using the closed-form solution rather
 * than small integration steps. Four coefficients are worked out from the time step, frequency and
 * damping, then applied to position and velocity. Vector versions share one set of coefficients
 * between their axes.
 */
#include "framework/ui/SpringMotion.h"

#include <algorithm>
#include <cmath>

namespace Korvel::Framework::SpringMotion {

namespace {
// Serves as the cutoff for a spring with almost no frequency and as the band around a damping
// ratio of 1. Inside that band zb and alpha approach 0, and the other two branches divide by them.
constexpr float EPSILON = 0.0001f;
}

// The result depends only on the three arguments, so it can be reused for many values while these
// stay the same. Negative frequency and damping count as 0.
DampedSpringMotionParams CalcDampedSpringMotionParams(float t, float angularFrequency, float dampingRatio) {
    const float omega = std::max(angularFrequency, 0.0f);
    const float zeta = std::max(dampingRatio, 0.0f);
    DampedSpringMotionParams p;
    if (omega < EPSILON) return p;

    if (zeta > 1 + EPSILON) {
        // Overdamped: two decay rates and no swing. A frequency of 1 and a ratio of 1.25 give zb =
        // 0.75, z1 = -2 and z2 = -0.5.
        const float zb = omega * std::sqrt(zeta * zeta - 1);
        const float z1 = -omega * zeta - zb;
        const float z2 = -omega * zeta + zb;
        const float e1 = std::exp(z1 * t);
        const float e2 = std::exp(z2 * t);
        const float k = 1 / (2 * zb);
        p.posPosCoef = e1 * k * z2 - z2 * e2 * k + e2;
        p.posVelCoef = e2 * k - e1 * k;
        p.velPosCoef = (z1 * e1 * k - z2 * e2 * k + e2) * z2;
        p.velVelCoef = z2 * e2 * k - z1 * e1 * k;
    } else if (zeta < 1 - EPSILON) {
        // Underdamped: a decaying swing at the slower rate alpha. A frequency of 10 and a ratio of
        // 0.6 give alpha = 8.
        const float alpha = omega * std::sqrt(1 - zeta * zeta);
        const float e = std::exp(-omega * zeta * t);
        const float s = std::sin(alpha * t);
        const float c = std::cos(alpha * t);
        const float q = e * omega * zeta * s / alpha;
        p.posPosCoef = e * c + q;
        p.posVelCoef = e * s / alpha;
        p.velPosCoef = -e * s * alpha - omega * zeta * q;
        p.velVelCoef = e * c - q;
    } else {
        // Critically damped: with a frequency of 1 and t = 1, e is about 0.368 and posPosCoef
        // about 0.736, so a resting value keeps about 74% of its offset.
        const float e = std::exp(-omega * t);
        const float u = t * e;
        const float w = u * omega;
        p.posPosCoef = w + e;
        p.posVelCoef = u;
        p.velPosCoef = -omega * w;
        p.velVelCoef = e - w;
    }
    return p;
}

void UpdateDampedSpringMotion(float& position, float& velocity, float equilibriumPos, const DampedSpringMotionParams& p) {
    // Both old values are saved first, since each output needs both. The coefficients act on the
    // offset from rest: position 10 with equilibrium 4 gives d = 6.
    const float d = position - equilibriumPos;
    const float v = velocity;
    position = d * p.posPosCoef + v * p.posVelCoef + equilibriumPos;
    velocity = d * p.velPosCoef + v * p.velVelCoef;
}

// Advances the caller's position and velocity in place by deltaTime; the velocity has to be kept
// between calls or the motion loses its momentum.
void CalcDampedSimpleHarmonicMotion(float& position, float& velocity, float equilibriumPosition, float deltaTime,
                                    float angularFrequency, float dampingRatio) {
    const DampedSpringMotionParams p = CalcDampedSpringMotionParams(deltaTime, angularFrequency, dampingRatio);
    UpdateDampedSpringMotion(position, velocity, equilibriumPosition, p);
}

void CalcDampedSimpleHarmonicMotion(Engine::Vec2& position, Engine::Vec2& velocity, Engine::Vec2 equilibriumPosition,
                                    float deltaTime, float angularFrequency, float dampingRatio) {
    const DampedSpringMotionParams p = CalcDampedSpringMotionParams(deltaTime, angularFrequency, dampingRatio);
    UpdateDampedSpringMotion(position.x, velocity.x, equilibriumPosition.x, p);
    UpdateDampedSpringMotion(position.y, velocity.y, equilibriumPosition.y, p);
}

void CalcDampedSimpleHarmonicMotion(Engine::Vec3& position, Engine::Vec3& velocity, Engine::Vec3 equilibriumPosition,
                                    float deltaTime, float angularFrequency, float dampingRatio) {
    const DampedSpringMotionParams p = CalcDampedSpringMotionParams(deltaTime, angularFrequency, dampingRatio);
    UpdateDampedSpringMotion(position.x, velocity.x, equilibriumPosition.x, p);
    UpdateDampedSpringMotion(position.y, velocity.y, equilibriumPosition.y, p);
    UpdateDampedSpringMotion(position.z, velocity.z, equilibriumPosition.z, p);
}

}  // namespace Korvel::Framework::SpringMotion
