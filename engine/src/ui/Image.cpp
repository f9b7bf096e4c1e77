/*
 * Draws a sprite into the rectangle's corners, or a plain tinted quad when there is no sprite.
 * Cropping the source to cover the rectangle takes precedence over shrinking the quad to keep the
 * aspect, and with neither the sprite gets the full quad. The pivot decides which part survives a
 * crop and where the spare room goes.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/Drawing.h"
#include "engine/FieldVisitor.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

// The corners of the part of a quad from share u0..u1 across (from the left)
// and v0..v1 up (from the bottom).
void SubQuad(Vec2 (&c)[4], float u0, float u1, float v0, float v1) {
    // Corners run top left, top right, bottom right, bottom left. The edges are copied first
    // because the corners are overwritten below, and working along them keeps a rotated quad
    // correct.
    const Vec2 origin = c[3], across = c[2] - c[3], up = c[0] - c[3];
    auto at = [&](float u, float v) { return origin + across * u + up * v; };
    c[0] = at(u0, v1);
    c[1] = at(u1, v1);
    c[2] = at(u1, v0);
    c[3] = at(u0, v0);
}

}  // namespace

Material Image::shading() const {
    const UiMaterial* m = material.get();
    return m ? m->shading : Material::Normal;
}

Vec2 Image::nativeSize() const {
    const Sprite* s = sprite.get();
    if (!s) return {};
    // A sprite with twice the default pixels per unit comes out at half its pixel size: 200 pixels
    // become 100 units.
    const float k = Sprite::DEFAULT_PIXELS_PER_UNIT / s->pixelsPerUnit();
    return s->pixelSize() * k;
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    const Vec2 size = nativeSize();
    rt->SetSizeKeepingAnchors(RectTransform::Axis::Horizontal, size.x);
    rt->SetSizeKeepingAnchors(RectTransform::Axis::Vertical, size.y);
}

void Image::DrawOnCanvas(DrawContext& context, const CanvasPlacement& placement) {
    const Color tint = DrawColor(placement.alpha);
    const float fill = std::min(fillAmount, 1.0f);
    // The negated tests reject NaN along with zero and negative values, and the divisions by width
    // and height below rely on that.
    if (!(tint.a > 0) || !(fill > 0) || !(placement.rect.w > 0) || !(placement.rect.h > 0)) return;
    Vec2 corners[4] = {placement.corners[0], placement.corners[1], placement.corners[2], placement.corners[3]};
    const Sprite* s = sprite.get();
    if (!s) {
        // A plain quad is cut here to its left share; the sprite paths hand the fill to QuadStyle
        // instead.
        if (fill < 1) SubQuad(corners, 0, fill, 0, 1);
        context.FillQuad(corners, tint);
        return;
    }
    if (!s->texture()) return;
    const RectTransform* rt = rectTransform();
    const Vec2 pivot = rt ? rt->pivot() : Vec2{0.5f, 0.5f};
    if (cover) {
        const Rect source = CoverSource(s->rect(), {placement.rect.w, placement.rect.h}, pivot);
        context.DrawTexturedQuad(*s->texture(), source, corners, QuadStyle{tint, shading(), fill});
        return;
    }
    if (keepAspect) {
        const Vec2 px = s->pixelSize();
        const Rect& r = placement.rect;
        if (px.x > 0 && px.y > 0) {
            const float aspect = px.x / px.y;
            // The rectangle is too wide, so the quad narrows. A square sprite in 200 by 100 gives
            // k = 0.5, and a centred pivot puts it from 0.25 to 0.75 across.
            if (r.w / r.h > aspect) {
                const float k = r.h * aspect / r.w;
                const float u0 = pivot.x * (1 - k);
                SubQuad(corners, u0, u0 + k, 0, 1);
            } else {
                // Otherwise the height shrinks, and a pivot y of 0 keeps the quad at the bottom.
                const float k = r.w / aspect / r.h;
                const float v0 = pivot.y * (1 - k);
                SubQuad(corners, 0, 1, v0, v0 + k);
            }
        }
    }
    context.DrawSprite(*s, corners, QuadStyle{tint, shading(), fill});
}

Rect Image::CoverSource(Rect sprite, Vec2 size, Vec2 pivot) {
    if (!(size.x > 0) || !(size.y > 0) || !(sprite.w > 0) || !(sprite.h > 0)) return sprite;
    // Sprite pixels per rectangle unit when the sprite just covers the rectangle.
    const float k = std::min(sprite.w / size.x, sprite.h / size.y);
    // A 100 by 100 sprite over 200 by 100 has k = 0.5 and keeps 100 by 50 pixels. The min stops
    // rounding from reaching past the sprite's edge.
    const float w = std::min(sprite.w, size.x * k), h = std::min(sprite.h, size.y * k);
    const float px = std::clamp(pivot.x, 0.0f, 1.0f), py = std::clamp(pivot.y, 0.0f, 1.0f);
    // Texture rows run down, the pivot's y up: a pivot at the bottom keeps the bottom rows.
    return {sprite.x + (sprite.w - w) * px, sprite.y + (sprite.h - h) * (1 - py), w, h};
}

void Image::AddPicturesShown(std::vector<const Texture*>& pictures) const {
    if (const Sprite* s = sprite.get(); s && s->texture()) pictures.push_back(s->texture());
}

void Image::BindFields(FieldVisitor& v) {
    UiGraphic::BindFields(v);
    v.Field("sprite", sprite);
    v.Field("material", material);
    v.Field("fillAmount", fillAmount);
    v.Field("keepAspect", keepAspect);
    v.Field("cover", cover);
}

}  // namespace Engine
