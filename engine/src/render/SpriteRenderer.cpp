/*
 * Places a sprite's rectangle in the world and hands it to the drawing context as a quad.
 * WorldCorners does the geometry for both bounds and Draw, so flips and the transform affect the
 * two alike.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/FieldVisitor.h"
#include "engine/Transform.h"

namespace Engine {

namespace {
constexpr EnumName<Material> MATERIAL_NAMES[] = {{"Normal", Material::Normal}, {"Greyscale", Material::Greyscale}};
}  // namespace

// Fills the corners in the order top left, top right, bottom right, bottom left, as named before
// any flip. Returns false and leaves the array untouched when there is no sprite.
bool SpriteRenderer::WorldCorners(Vec3 (&corners)[4]) const {
    const Sprite* s = sprite.get();
    if (!s) return false;
    const Rect local = s->localBounds();
    float left = local.x, right = local.x + local.w, bottom = local.y, top = local.y + local.h;
    // Mirroring the quad about the pivot keeps the texture corners attached to
    // the quad corners, so the picture flips with it.
    if (flipX) {
        // The pivot is at 0, so negating mirrors about it: edges at -1 and 3 become 1 and -3.
        left = -left;
        right = -right;
    }
    if (flipY) {
        bottom = -bottom;
        top = -top;
    }
    const Transform* t = transform();
    corners[0] = t->TransformPoint({left, top, 0});
    corners[1] = t->TransformPoint({right, top, 0});
    corners[2] = t->TransformPoint({right, bottom, 0});
    corners[3] = t->TransformPoint({left, bottom, 0});
    return true;
}

Bounds SpriteRenderer::bounds() const {
    Vec3 corners[4];
    if (!WorldCorners(corners)) {
        // Without a sprite the bounds shrink to a single point at the object's position.
        Vec3 p = transform()->position();
        return {p, p};
    }
    // Starts from a real corner, not from zero, so the world origin is not drawn into the box.
    Bounds b{corners[0], corners[0]};
    for (int i = 1; i < 4; ++i) b.Encapsulate(corners[i]);
    return b;
}

void SpriteRenderer::Draw(DrawContext& context) {
    const Sprite* s = sprite.get();
    if (!s || !s->texture()) return;
    Vec3 world[4];
    // The result can be ignored, since the sprite was checked above.
    WorldCorners(world);
    Vec2 screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = context.WorldToScreen(world[i]);
    QuadStyle style;
    style.tint = color;
    style.material = material;
    context.DrawSprite(*s, screen, style);
}

void SpriteRenderer::AddPicturesShown(std::vector<const Texture*>& pictures) const {
    if (const Sprite* s = sprite.get(); s && s->texture()) pictures.push_back(s->texture());
}

void SpriteRenderer::BindFields(FieldVisitor& v) {
    v.Field("sprite", sprite);
    v.Field("color", color);
    v.Field("flipX", flipX);
    v.Field("flipY", flipY);
    v.Field("sortingOrder", _sortingOrder);
    v.Field("material", material, MATERIAL_NAMES);
}

}  // namespace Engine
