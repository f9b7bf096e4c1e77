#pragma once

#include "engine/Math.h"

namespace Engine {

// An axis-aligned rectangle: screen pixels (origin top-left, y down) or a
// texture's pixels (origin at the image's first row), as the call says.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    // The overlap of two rectangles; empty (w or h 0) when they do not meet.
    constexpr Rect Intersect(const Rect& o) const {
        float left = x > o.x ? x : o.x, top = y > o.y ? y : o.y;
        float right = x + w < o.x + o.w ? x + w : o.x + o.w;
        float bottom = y + h < o.y + o.h ? y + h : o.y + o.h;
        return {left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
    }
};

// How a texture's colours reach the screen. The renderer has no shaders, so
// each material other than Normal is a lazily made, cached copy of the texture.
enum class Material {
    Normal,
    Greyscale,  // luminance of the texture (then tinted), alpha kept
};

// One corner of a textured triangle mesh: screen pixels, texture coordinates
// in 0..1 of the whole texture (0,0 the image's top-left), and a tint that
// multiplies the texture's colour and alpha.
struct TexturedVertex {
    Vec2 position;
    Vec2 uv;
    Color color = Color::White();
};

// Extra choices for drawing a textured quad.
struct QuadStyle {
    Color tint = Color::White();
    Material material = Material::Normal;
    // Share of the quad drawn from its left edge (corners 0 and 3) towards the
    // right, with the same share of the source rectangle: a horizontal fill.
    float fill = 1.0f;
};

}  // namespace Engine
