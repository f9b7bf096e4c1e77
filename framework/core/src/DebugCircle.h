#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/Math.h"

namespace Korvel::Framework::DebugCircle {

enum class Plane { XY, XZ };

// A circle as lines `angleStep` degrees apart, with the angle stepped in single
// precision until it reaches 2 pi, then closed back to its first point.
template <class LineFn>
void Draw(const char* caller, Engine::Vec3 center, float radius, float angleStep, Plane plane, LineFn&& line) {
    // Below this a circle takes more than 100000 lines: a mistake, not a drawing.
    constexpr float MIN_STEP = 360.0f / 100000.0f;
    if (!std::isfinite(angleStep) || angleStep < MIN_STEP)
        throw std::invalid_argument(std::string(caller) + ": angleStep " + std::to_string(angleStep) +
                                    " must be a finite number of degrees of at least 0.0036");
    const float step = angleStep * 0.017453292f;
    auto at = [&](float angle) {
        float a = radius * std::cos(angle);
        float b = radius * std::sin(angle);
        return plane == Plane::XY ? Engine::Vec3{center.x + a, center.y + b, center.z}
                                  : Engine::Vec3{center.x + a, center.y, center.z + b};
    };
    const Engine::Vec3 first{center.x + radius, center.y, center.z};
    Engine::Vec3 previous = first;
    for (float angle = step; angle < 6.2831855f; angle += step) {
        Engine::Vec3 next = at(angle);
        line(previous, next);
        previous = next;
    }
    line(previous, first);
}

}  // namespace Korvel::Framework::DebugCircle
