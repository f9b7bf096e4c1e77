#pragma once

#include "engine/Math.h"

namespace Korvel::Framework {

// Operations on colours (see ArrayExtensions.h for how extensions are written).
class ColorExtensions {
public:
    // r + g + b + a: a plain sum, not a length.
    static constexpr float Magnitude(Engine::Color color) { return color.r + color.g + color.b + color.a; }
};

}  // namespace Korvel::Framework
