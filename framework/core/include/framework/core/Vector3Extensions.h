#pragma once

#include "engine/Math.h"

namespace Korvel::Framework {

// Operations on 3D vectors (see ArrayExtensions.h for how extensions are written).
class Vector3Extensions {
public:
    // Component-wise product.
    static constexpr Engine::Vec3 MultipliedBy(Engine::Vec3 a, Engine::Vec3 b) { return a.Scaled(b); }
};

}  // namespace Korvel::Framework
