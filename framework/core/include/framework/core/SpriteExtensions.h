#pragma once

#include "engine/Math.h"
#include "engine/render/Sprite.h"

namespace Korvel::Framework {

// Operations on sprites (see ArrayExtensions.h for how extensions are written).
// A null sprite throws std::invalid_argument.
//
// How the terms below map onto Engine::Sprite:
//   bounds              Sprite::localBounds(): the drawn rectangle in world
//                       units around the pivot; its width and height are size().
//   centre              the middle of those bounds, ((0.5 - pivot) x size) from
//                       the pivot, so NormalizedPivot gives back pivot().
//   texture rectangle   Sprite::rect(), in pixels of texture().
//   offset              always (0, 0): our sprites are cut straight out of
//                       their texture, never trimmed or packed.
//   empty sprite        one without a texture (none given, or destroyed since).
//   size 0              a side of 0 (possible only without a texture): every
//                       quotient by it is 0 instead of infinite.
//
// Texture coordinates here are 0..1 of the whole texture with (0, 0) at its
// BOTTOM-left and v growing upwards, the way a mesh in world space (y up) takes
// them. Sprite::rect() and Sprite::uvRect() count rows from the top, so the
// bottom edge is 1 - (rect y + rect height) / texture height. Drawing through
// Engine::DrawContext::DrawGeometry wants v from the top: pass 1 - v there.
class SpriteExtensions {
public:
    // The bounds' width or height, in world units.
    static float GetWidth(const Engine::Sprite* s);
    static float GetHeight(const Engine::Sprite* s);

    // The scale that makes the sprite `desire` world units large: desired
    // width / width and desired height / height, both the larger of the two
    // with `preserveAspect`; z is 1.
    static Engine::Vec3 GetScale(const Engine::Sprite* s, Engine::Vec2 desireSize, bool preserveAspect);
    static Engine::Vec3 GetScale(const Engine::Sprite* s, float desireWidth, float desireHeight, bool preserveAspect);

    // The other side at the sprite's aspect ratio.
    static float GetFixedHeight(const Engine::Sprite* s, float width);
    static float GetFixedWidth(const Engine::Sprite* s, float height);

    // (0.5 - centre x / width, 0.5 - centre y / height): the pivot as a share of
    // the bounds from their bottom-left corner. A side of 0 gives pivot()'s own.
    static Engine::Vec2 NormalizedPivot(const Engine::Sprite* s);

    // The texture rectangle's bottom-left corner and size in texture
    // coordinates. An empty sprite leaves both as they are.
    static void GetUVs(const Engine::Sprite* s, Engine::Vec2& uv0, Engine::Vec2& uvSize);
    // Its four edges; `flipX` exchanges left and right, `flipY` top and
    // bottom. All four are 0 for an empty sprite.
    static void GetUVs(const Engine::Sprite* s, float& uvLeft, float& uvTop, float& uvRight, float& uvBottom,
                       bool flipX, bool flipY);
    // Its corners, unflipped: (left, bottom), (left, top), (right, bottom),
    // (right, top). All (0, 0) for an empty sprite.
    static void GetUVs(const Engine::Sprite* s, Engine::Vec2& uv0, Engine::Vec2& uv1, Engine::Vec2& uv2,
                       Engine::Vec2& uv3);

    // Moves a quad drawn centred on a point so that the sprite's pivot lands
    // there instead: with the normalised pivot (px, py) left and right both
    // move by (right - left) x (0.5 - px) (x (px - 0.5) when flipX), top and
    // bottom by (top - bottom) x (0.5 - py) (x (py - 0.5) when flipY).
    static void FixPosByPivot(const Engine::Sprite* s, float& left, float& top, float& right, float& bottom,
                              bool flipX, bool flipY);
};

}  // namespace Korvel::Framework
