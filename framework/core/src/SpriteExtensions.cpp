/*
 * Measures sprites and turns their rectangles into scales, texture coordinates and pivot offsets.
 * Sizes come from the sprite's local bounds, while texture coordinates come from its rect divided
 * by the texture's size. The public functions keep no state between calls and throw on a null
 * sprite through Require.
 */
#include "framework/core/SpriteExtensions.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/render/Texture.h"

namespace Korvel::Framework {

using Engine::Sprite;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// `operation` goes into the exception text, so a null sprite is reported with the name of the
// public function that was called.
const Sprite& Require(const Sprite* s, const char* operation) {
    if (!s) throw std::invalid_argument(std::string("SpriteExtensions::") + operation + ": no sprite");
    return *s;
}

// A sprite without a texture may have no size; its scale is 0, not infinite.
float Over(float a, float b) { return b == 0 ? 0.0f : a / b; }

// The texture rectangle in texture coordinates, v up from the bottom.
struct UvRect {
    float left, bottom, width, height;
};

// Returns false and leaves `out` unset when there is no texture, so callers must test the result
// before reading it.
bool TextureRect(const Sprite& s, UvRect& out) {
    const Engine::Texture* t = s.texture();
    if (!t) return false;
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    const Engine::Rect r = s.rect();
    // The sprite's rect counts y downward from the top, so v is flipped: in a texture 128 high, y
    // 32 and h 32 give bottom (128 - 64) / 128 = 0.5 and height 0.25.
    out = {r.x / w, (h - (r.y + r.h)) / h, r.w / w, r.h / h};
    return true;
}

}  // namespace

float SpriteExtensions::GetWidth(const Sprite* s) { return Require(s, "GetWidth").localBounds().w; }
float SpriteExtensions::GetHeight(const Sprite* s) { return Require(s, "GetHeight").localBounds().h; }

Vec3 SpriteExtensions::GetScale(const Sprite* s, Vec2 desireSize, bool preserveAspect) {
    return GetScale(s, desireSize.x, desireSize.y, preserveAspect);
}

Vec3 SpriteExtensions::GetScale(const Sprite* s, float desireWidth, float desireHeight, bool preserveAspect) {
    const Engine::Rect bounds = Require(s, "GetScale").localBounds();
    float x = Over(desireWidth, bounds.w), y = Over(desireHeight, bounds.h);
    // The larger factor wins, so the sprite covers the desired size and may exceed it on one axis:
    // 100 x 50 into 200 x 200 gives 2 and 4, and both become 4.
    if (preserveAspect) x = y = std::max(x, y);
    return {x, y, 1};
}

float SpriteExtensions::GetFixedHeight(const Sprite* s, float width) {
    const Engine::Rect bounds = Require(s, "GetFixedHeight").localBounds();
    return Over(width, bounds.w) * bounds.h;
}

float SpriteExtensions::GetFixedWidth(const Sprite* s, float height) {
    const Engine::Rect bounds = Require(s, "GetFixedWidth").localBounds();
    return Over(height, bounds.h) * bounds.w;
}

Vec2 SpriteExtensions::NormalizedPivot(const Sprite* s) {
    const Sprite& sprite = Require(s, "NormalizedPivot");
    const Engine::Rect bounds = sprite.localBounds();
    const Vec2 centre{bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f};
    // Local bounds are measured from the pivot: a width of 100 starting at x -25 has its centre at
    // 25, so the pivot is 0.5 - 0.25 = 0.25. A side of zero length cannot be divided by and takes
    // the sprite's own pivot value.
    return {bounds.w == 0 ? sprite.pivot().x : 0.5f - centre.x / bounds.w,
            bounds.h == 0 ? sprite.pivot().y : 0.5f - centre.y / bounds.h};
}

void SpriteExtensions::GetUVs(const Sprite* s, Vec2& uv0, Vec2& uvSize) {
    UvRect uv;
    // Without a texture the outputs keep the caller's values, whereas the edge overload below sets
    // them to 0.
    if (!TextureRect(Require(s, "GetUVs"), uv)) return;
    uv0 = {uv.left, uv.bottom};
    uvSize = {uv.width, uv.height};
}

void SpriteExtensions::GetUVs(const Sprite* s, float& uvLeft, float& uvTop, float& uvRight, float& uvBottom,
                              bool flipX, bool flipY) {
    UvRect uv;
    if (!TextureRect(Require(s, "GetUVs"), uv)) {
        uvLeft = uvTop = uvRight = uvBottom = 0;
        return;
    }
    float left = uv.left, bottom = uv.bottom;
    float right = uv.left + uv.width, top = uv.bottom + uv.height;
    if (flipX) std::swap(left, right);
    if (flipY) std::swap(top, bottom);
    uvLeft = left;
    uvTop = top;
    uvRight = right;
    uvBottom = bottom;
}

void SpriteExtensions::GetUVs(const Sprite* s, Vec2& uv0, Vec2& uv1, Vec2& uv2, Vec2& uv3) {
    float left, top, right, bottom;
    GetUVs(s, left, top, right, bottom, false, false);
    uv0 = {left, bottom};
    uv1 = {left, top};
    uv2 = {right, bottom};
    uv3 = {right, top};
}

void SpriteExtensions::FixPosByPivot(const Sprite* s, float& left, float& top, float& right, float& bottom,
                                     bool flipX, bool flipY) {
    // Checked here first so that a null sprite is reported under this function's name, not
    // NormalizedPivot's.
    const Vec2 pivot = NormalizedPivot(&Require(s, "FixPosByPivot"));
    // Shifts the whole rectangle without resizing it, so the pivot lands where the centre was: 100
    // wide with pivot 0.25 moves right by 25. A flip mirrors the pivot, so the same sprite then
    // moves left by 25.
    const float dx = (right - left) * (flipX ? pivot.x - 0.5f : 0.5f - pivot.x);
    const float dy = (top - bottom) * (flipY ? pivot.y - 0.5f : 0.5f - pivot.y);
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

}  // namespace Korvel::Framework
