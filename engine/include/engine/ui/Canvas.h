#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/render/DrawTypes.h"

namespace Engine {

class DrawContext;

// A screen-space UI canvas: the root of a tree of rectangle transforms drawn
// over the world and hit by pointer input.
//
// Scaling. The canvas is laid out in canvas units for a reference resolution
// and scaled to the window: screen pixels per canvas unit are
//     scale = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), heightWeight)
// The default reference is 1920 x 1080 matched by height (heightWeight
// 1), made for a phone held in landscape: the canvas is always 1080 units
// high, and a phone wider than 16:9 (19.5:9, 20:9) gets a wider canvas rather
// than a cropped one, so elements anchored to the left and right edges move
// out to the edges and nothing authored for 1920 units falls off the screen.
// At 1280 x 720 the scale is 2/3; at 2340 x 1080 it is 1 and the canvas 2340
// units wide.
//
// Screen shapes. minAspect and maxAspect (width / height; 0: no limit) bound
// the shapes the canvas is laid out for. A screen narrower than minAspect (a
// landscape game in a portrait window) gets a canvas of exactly minAspect,
// as wide as the screen and centred on it, with empty bars above and below
// (letterbox); one wider than maxAspect gets bars left and right (pillarbox).
// The canvas is scaled to that area as it would be to a screen of that size,
// draws nothing outside it and takes no pointer input there.
//
// Canvas world space is screen pixels with the origin at the window's
// bottom-left corner and y up (a rectangle transform's world position is
// there); the canvas object's own rectangle covers the window. ScreenToWorld
// and WorldToScreen convert to and from pointer coordinates (origin top-left,
// y down).
//
// A canvas inside another canvas is an ordinary part of the outer one. Root
// canvases are drawn after the world in sortingOrder (lower first), equal
// orders in hierarchy order; inside a canvas, drawing follows the hierarchy:
// parents before children, siblings in order, so later siblings are on top.
// The canvas's object should carry a RectTransform; under a plain transform
// the children are laid out against an empty rectangle.
//
// Authored fields: "referenceSize" ([w, h]), "heightWeight", "sortingOrder",
// "minAspect", "maxAspect".
class Canvas : public Component {
    ENGINE_COMPONENT(Engine.Canvas)

    static constexpr float DEFAULT_REFERENCE_WIDTH = 1920;
    static constexpr float DEFAULT_REFERENCE_HEIGHT = 1080;

    Canvas() : Component(false) {}

    Vec2 referenceSize{DEFAULT_REFERENCE_WIDTH, DEFAULT_REFERENCE_HEIGHT};
    // 0 matches the width, 1 the height, between them a blend.
    float heightWeight = 1;
    int sortingOrder = 0;
    float minAspect = 0;
    float maxAspect = 0;

    // Screen pixels per canvas unit for a screen size; 1 for an empty screen
    // or a reference that is not positive.
    static float ScaleFor(Vec2 referenceSize, float heightWeight, Vec2 screenSize);
    // The part of a screen the canvas covers (pixels, origin top-left, y down):
    // the whole screen unless its shape is outside minAspect..maxAspect.
    static Rect AreaFor(Vec2 screenSize, float minAspect, float maxAspect);
    // As last fitted to the screen (by the layout pass).
    float scale() const { return _scale; }
    Rect screenArea() const { return _area; }
    // Whether the last fit left bars beside the canvas.
    bool isBoxed() const { return _boxed; }
    // The canvas's size in canvas units, as last fitted.
    Vec2 size() const { return _size; }
    // The outermost canvas this one belongs to (itself when it is a root).
    Canvas* rootCanvas() const;
    // Scales the canvas to a screen size and places its object over the whole
    // screen (the layout pass does this for root canvases).
    void FitToScreen(Vec2 screenSize);

    // Lays out every root canvas for the screen: fits each to the screen size,
    // arranges layout groups and places every active rectangle transform from
    // its anchored values. Called by the UI each frame; cheap to call again.
    // Without arguments it uses Screen::width() and height().
    static void UpdateLayouts();
    static void UpdateLayouts(int screenWidth, int screenHeight);

    // Between pointer coordinates and canvas world space, for the screen size
    // of the last layout pass.
    static Vec3 ScreenToWorld(ScreenPoint point);
    static ScreenPoint WorldToScreen(Vec3 world);

    void BindFields(FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    float _scale = 1;
    Vec2 _size;
    Rect _area;
    bool _boxed = false;
};

// Draws every root canvas over what is drawn already (call after the world).
// Allocates nothing once the same things have been drawn before; an exception
// from one element's drawing is logged and the pass goes on.
void DrawCanvases(DrawContext& context);

}  // namespace Engine
