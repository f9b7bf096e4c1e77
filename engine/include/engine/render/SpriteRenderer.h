#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Drawing.h"
#include "engine/render/Bounds.h"
#include "engine/render/Sprite.h"

namespace Engine {

// A sprite in the 2D world: its pivot sits on the object's position, one world
// unit is pixelsPerUnit of its pixels, and it turns and scales with the
// transform. Drawn through the main camera in the world's draw order (see
// Drawable): hierarchy order, unless sortingOrder differs from 0.
class SpriteRenderer : public Drawable {
    ENGINE_COMPONENT(Engine.SpriteRenderer)

    Handle<Sprite> sprite;
    Color color = Color::White();
    // Mirror the picture about the pivot.
    bool flipX = false;
    bool flipY = false;
    Material material = Material::Normal;

    int sortingOrder() const override { return _sortingOrder; }
    void SetSortingOrder(int value) { _sortingOrder = value; }

    // The drawn quad's box in world space; a zero-size box at the position
    // without a sprite.
    Bounds bounds() const;
    // The drawn quad's corners in world space (top-left, top-right,
    // bottom-right, bottom-left of the picture as drawn); false without a sprite.
    bool WorldCorners(Vec3 (&corners)[4]) const;

    void Draw(DrawContext& context) override;
    void BindFields(FieldVisitor& v) override;
    void AddPicturesShown(std::vector<const Texture*>& pictures) const override;

private:
    int _sortingOrder = 0;
};

}  // namespace Engine
