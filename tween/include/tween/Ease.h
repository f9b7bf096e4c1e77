#pragma once

#include <cstdint>

namespace Tween {

// Easing curves: they map a pass's linear progress (0 to 1) to the share of the
// change applied. Every curve gives exactly 0 at 0 and exactly 1 at 1; the back
// curves overshoot in between.
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InBack,
    OutBack,
    InOutBack,
};

// The curve a tween gets when nobody chooses one: it starts briskly and settles
// softly, which suits most interface motion.
constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// How far the back curves pull past their ends (about 10% for the out-back curve).
constexpr float BACK_OVERSHOOT = 1.70158f;

// A caller-supplied curve; it should map 0 to 0 and 1 to 1.
using EaseCurve = float (*)(float);

// The curve's value at progress t; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

}  // namespace Tween
