/*
 * Keeps a box as two corners, derives centre and sizes from them on demand, and grows it point by
 * point.
 */
#pragma once

#include "engine/Math.h"

namespace Engine {

// An axis-aligned box in world space, by its corners.
struct Bounds {
    Vec3 min, max;
    constexpr bool operator==(const Bounds&) const = default;
    constexpr Vec3 center() const { return (min + max) * 0.5f; }
    constexpr Vec3 size() const { return max - min; }
    constexpr Vec3 extents() const { return size() * 0.5f; }
    // Faces count as inside, so a zero-size box still contains its own point.
    constexpr bool Contains(Vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    // Never shrinks the box, so seed both corners with a real point first; zeros would keep the
    // origin inside.
    constexpr void Encapsulate(Vec3 p) {
        min = {p.x < min.x ? p.x : min.x, p.y < min.y ? p.y : min.y, p.z < min.z ? p.z : min.z};
        max = {p.x > max.x ? p.x : max.x, p.y > max.y ? p.y : max.y, p.z > max.z ? p.z : max.z};
    }
};

}  // namespace Engine
