#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiMaterial.h"

namespace Engine {

// A picture on the canvas: a sprite stretched over the rectangle (or a plain
// colour without a sprite), tinted by color with its alpha.
//
// fillAmount draws only that share of the rectangle, from its left edge
// towards the right, with the same share of the sprite: a horizontal fill
// (step bars, progress). keepAspect fits the sprite inside the rectangle
// at its own proportions, the spare room split as the pivot says; cover
// fills the whole rectangle at the sprite's proportions and leaves out the
// part of the sprite that overflows, cut as the pivot says (a background that
// must reach every edge of any screen shape without stretching; it wins over
// keepAspect). material
// (null: the sprite's own colours) selects a shading such as greyscale. A
// disabled image is neither drawn nor hit.
//
// Authored fields: "sprite" ({"asset": "sprites/icon.png"}), "color",
// "material" ({"asset": "materials/Grey"}), "fillAmount" (0..1),
// "keepAspect", "cover", "raycastTarget".
class Image : public UiGraphic {
    ENGINE_COMPONENT(Engine.Image)

    Image() = default;

    Handle<Sprite> sprite;
    Handle<UiMaterial> material;
    float fillAmount = 1;
    bool keepAspect = false;
    bool cover = false;

    // The shading drawn with: the material's, or Normal without one.
    Material shading() const;
    // The sprite's size in canvas units: its pixels, scaled by
    // Sprite::DEFAULT_PIXELS_PER_UNIT / its pixelsPerUnit.
    Vec2 nativeSize() const;
    // Sizes the rectangle to nativeSize() with the anchors as they are;
    // nothing without a sprite or a rectangle transform.
    void SetNativeSize();

    // The part of the sprite (texture pixels, origin top-left) that covers a
    // rectangle of the given size at the sprite's proportions, cut as `pivot`
    // says; the whole sprite rectangle when either size is not positive.
    static Rect CoverSource(Rect spriteRect, Vec2 rectSize, Vec2 pivot);

    void DrawOnCanvas(DrawContext& context, const CanvasPlacement& placement) override;
    void BindFields(FieldVisitor& v) override;
    void AddPicturesShown(std::vector<const Texture*>& pictures) const override;
};

}  // namespace Engine
