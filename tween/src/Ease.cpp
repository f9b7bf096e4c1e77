/*
 * Turns the fraction of a pass that has gone by into the fraction of the value change to show.
 * Evaluate settles both ends first, then picks a formula. The power eases share In, Out and InOut,
 * which differ only in the exponent, while the back eases use the overshoot constants.
 */
#include <cmath>
#include <numbers>

#include "tween/Ease.h"

namespace Tween {

namespace {
constexpr float PI = std::numbers::pi_v<float>;
constexpr float C1 = BACK_OVERSHOOT;
constexpr float C2 = BACK_OVERSHOOT * 1.525f;
constexpr float C3 = BACK_OVERSHOOT + 1;

float Pow(float x, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}
float In(float t, int n) { return Pow(t, n); }
float Out(float t, int n) { return 1 - Pow(1 - t, n); }
// The halves meet at 0.5. For n = 2, t = 0.25 gives 2 * 0.0625 = 0.125, and t = 0.75 gives 1 -
// 0.25 / 2 = 0.875.
float InOut(float t, int n) { return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2; }
}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0)) return 0;  // also catches NaN
    // Returning the ends directly keeps rounding in the formulas from missing the exact end value.
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * PI / 2);
        case Ease::OutSine: return std::sin(t * PI / 2);
        case Ease::InOutSine: return -(std::cos(PI * t) - 1) / 2;
        case Ease::InQuad: return In(t, 2);
        case Ease::OutQuad: return Out(t, 2);
        case Ease::InOutQuad: return InOut(t, 2);
        case Ease::InCubic: return In(t, 3);
        case Ease::OutCubic: return Out(t, 3);
        case Ease::InOutCubic: return InOut(t, 3);
        case Ease::InQuart: return In(t, 4);
        case Ease::OutQuart: return Out(t, 4);
        case Ease::InOutQuart: return InOut(t, 4);
        case Ease::InBack: return C3 * t * t * t - C1 * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + C3 * u * u * u + C1 * u * u;
        }
        case Ease::InOutBack:
            return t < 0.5f ? (Pow(2 * t, 2) * ((C2 + 1) * 2 * t - C2)) / 2
                            : (Pow(2 * t - 2, 2) * ((C2 + 1) * (t * 2 - 2) + C2) + 2) / 2;
    }
    return t;
}

}  // namespace Tween
