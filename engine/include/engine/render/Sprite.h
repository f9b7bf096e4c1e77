#pragma once

#include <memory>

#include "engine/ComponentRegistry.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SettingsAsset.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/Texture.h"

namespace Engine {

// A picture to draw: a rectangle of a texture, the point of it that sits on
// the drawing's position (the pivot) and how many of its pixels make one world
// unit.
//
// Two ways to get one from content:
//   "sprites/hand.png"   the whole image: pivot at the centre, 100 pixels per
//                        unit. The sprite owns the image's texture.
//   a settings asset     {"type": "Engine.Sprite", "fields": {
//                            "texture": {"asset": "sprites/atlas.png"},
//                            "rect": [x, y, width, height],
//                            "pivot": [0.5, 0.5],
//                            "pixelsPerUnit": 100}}
//                        `texture` names a PNG file (whose texture it shares);
//                        `rect` is in the image's pixels, origin at its top-left
//                        corner, and defaults to the whole image; `pivot` is a
//                        share of the rectangle from its bottom-left corner
//                        ((0,0) bottom-left, (1,1) top-right).
// Either way a missing file gives nullptr through Resources, a malformed one an
// error naming the file.
class Sprite : public SettingsAsset {
    ENGINE_SETTINGS_ASSET(Engine.Sprite)

    static constexpr float DEFAULT_PIXELS_PER_UNIT = 100;

    Sprite() = default;
    ~Sprite() override;

    // The whole of a texture the sprite keeps.
    static std::unique_ptr<Sprite> FromTexture(std::unique_ptr<Texture> texture,
                                               float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);
    // A part of a texture owned elsewhere (it must outlive the sprite's use).
    // Throws std::invalid_argument for a rectangle outside the texture, a pivot
    // that is not finite or pixelsPerUnit <= 0.
    static std::unique_ptr<Sprite> Make(Texture* texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);

    // nullptr once the texture is gone.
    Texture* texture() const { return _texture.get(); }
    Rect rect() const { return _rect; }
    Vec2 pivot() const { return _pivot; }
    float pixelsPerUnit() const { return _pixelsPerUnit; }

    // The rectangle's size in pixels: what an image's "native size" is.
    Vec2 pixelSize() const { return {_rect.w, _rect.h}; }
    // Size in world units.
    Vec2 size() const { return {_rect.w / _pixelsPerUnit, _rect.h / _pixelsPerUnit}; }
    // The rectangle as texture coordinates (0..1 of the whole texture), for
    // meshes that map the sprite themselves; empty without a texture.
    Rect uvRect() const;
    // The drawn rectangle in world units around the pivot: x, y the bottom-left
    // corner (y up), w, h the size.
    Rect localBounds() const;

    void BindFields(FieldVisitor& v) override;

private:
    void Check() const;

    std::unique_ptr<Texture> _ownTexture;
    Handle<Texture> _texture;
    Rect _rect;
    Vec2 _pivot{0.5f, 0.5f};
    float _pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT;
};

}  // namespace Engine
