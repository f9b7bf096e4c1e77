#pragma once

#include "engine/Math.h"

namespace Korvel::Framework {

// Moves a value towards a rest point like a damped spring, exactly: the
// coefficients are the closed-form solution of the spring over one time
// step, so any step length is stable and repeated steps add up to one long
// step of the same total.
namespace SpringMotion {

struct DampedSpringMotionParams {
    float posPosCoef = 1, posVelCoef = 0;
    float velPosCoef = 0, velVelCoef = 1;
};

// angularFrequency in radians per second and dampingRatio below 0 count as
// 0; a frequency of (nearly) 0 gives parameters that move nothing.
DampedSpringMotionParams CalcDampedSpringMotionParams(float deltaTime, float angularFrequency, float dampingRatio);

void UpdateDampedSpringMotion(float& position, float& velocity, float equilibriumPos, const DampedSpringMotionParams& p);

void CalcDampedSimpleHarmonicMotion(float& position, float& velocity, float equilibriumPosition, float deltaTime,
                                    float angularFrequency, float dampingRatio);
void CalcDampedSimpleHarmonicMotion(Engine::Vec2& position, Engine::Vec2& velocity, Engine::Vec2 equilibriumPosition,
                                    float deltaTime, float angularFrequency, float dampingRatio);
void CalcDampedSimpleHarmonicMotion(Engine::Vec3& position, Engine::Vec3& velocity, Engine::Vec3 equilibriumPosition,
                                    float deltaTime, float angularFrequency, float dampingRatio);

}  // namespace SpringMotion

}  // namespace Korvel::Framework
