#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/DrawTypes.h"

namespace Engine {

class Button;
class DrawContext;
class RectTransform;

// Where the canvas puts an element on the screen, worked out from its
// rectangle transform and the canvas around it while the canvas draws.
struct CanvasPlacement {
    // The rectangle on the screen (pixels, origin top-left, y down) in the
    // order DrawContext takes a quad: top-left, top-right, bottom-right,
    // bottom-left. For an object with a plain transform all four are its position.
    Vec2 corners[4];
    // The rectangle's pivot on the screen.
    Vec2 pivot;
    // The rectangle in its own units (RectTransform::rect()).
    Rect rect;
    // Screen pixels per canvas unit: the canvas's scale from its reference
    // resolution to the window.
    float canvasScale = 1;
    // The element's rotation, degrees counter-clockwise as seen on the screen.
    float rotation = 0;
    // The product of the local scales from below the canvas down to the element.
    Vec2 scale{1, 1};
    // The product of the alpha of the canvas groups above the element.
    float alpha = 1;
};

// Anything the canvas draws at its place in the hierarchy. Images and labels
// are UiGraphics; a component of another library (a skeleton view, say)
// implements this beside its own base and is drawn the same way:
//     class SkeletonUiView : public SomeBase, public Engine::CanvasDrawable { ... };
// The canvas calls it only for components that are enabled on active objects.
class CanvasDrawable {
public:
    virtual ~CanvasDrawable() = default;
    virtual void DrawOnCanvas(DrawContext& context, const CanvasPlacement& placement) = 0;
};

// A visible UI element with a colour that the raycaster can hit: the base of
// Image and RichText. It is hit where its rectangle is (whatever its alpha)
// when raycastTarget is set and it is enabled on an active object.
//
// Authored fields: "color", "raycastTarget".
class UiGraphic : public Component, public CanvasDrawable {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // The rectangle transform of its object, or nullptr.
    RectTransform* rectTransform() const;

    // The colour to draw with: color, times the tint of a button that drives
    // this graphic (pressed, disabled), with its alpha times the canvas groups'.
    Color DrawColor(float groupAlpha) const;

    // A button that tints this graphic with its state: set by the button when
    // it is enabled, and found by the graphic (a button on its own object that
    // targets no other graphic) when the graphic is enabled.
    const Button* tintSource() const;
    void SetTintSource(Button* button);

    void BindFields(FieldVisitor& v) override;

protected:
    explicit UiGraphic(bool wantsFrameHooks = false) : Component(wantsFrameHooks) {}
    // A subclass that overrides it calls this first.
    void OnEnabled() override;

private:
    ObjectId _tintSource;  // a Button's
};

}  // namespace Engine
