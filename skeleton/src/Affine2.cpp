/*
 * Builds 2D affine transforms from a translation, an angle in degrees and a scale, keeping quarter
 * turns exact so that bones at right angles pick up no rounding error.
 */
#include "skeleton/Affine2.h"

#include <cmath>
#include <numbers>

namespace Skeleton {

void SinCosDegrees(float degrees, float& sine, float& cosine) {
    double turn = std::fmod(static_cast<double>(degrees), 360.0);
    // fmod keeps the sign of its input, so -90 stays -90 until this makes it 270 and the exact
    // branch below matches.
    if (turn < 0) turn += 360.0;
    if (turn == 0) {
        sine = 0, cosine = 1;
    } else if (turn == 90) {
        sine = 1, cosine = 0;
    } else if (turn == 180) {
        sine = 0, cosine = -1;
    } else if (turn == 270) {
        sine = -1, cosine = 0;
    } else {
        const double radians = turn * std::numbers::pi / 180.0;
        sine = static_cast<float>(std::sin(radians));
        cosine = static_cast<float>(std::cos(radians));
    }
}

Affine2 Affine2::FromParts(Engine::Vec2 translation, float rotationDegrees, Engine::Vec2 scale) {
    float s = 0, c = 1;
    SinCosDegrees(rotationDegrees, s, c);
    // The x axis (c, s) is stretched by scale.x and the y axis (-s, c) by scale.y, so scaling
    // happens before rotation.
    return {c * scale.x, s * scale.x, -s * scale.y, c * scale.y, translation.x, translation.y};
}

}  // namespace Skeleton
