#pragma once

namespace Korvel::Framework {

// A pair of integers, such as a range or a grid cell.
struct Vector2Int {
    int x = 0, y = 0;
    constexpr bool operator==(const Vector2Int&) const = default;
};

// Operations on integer pairs (see ArrayExtensions.h for how extensions are written).
class Vector2IntExtensions {
public:
    // A draw from the shared random generator: v.x included, v.y excluded
    // (v.x when the range is empty).
    static int RandomWithin(Vector2Int v);
};

}  // namespace Korvel::Framework
