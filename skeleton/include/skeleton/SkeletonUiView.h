#pragma once

#include "engine/ui/UiGraphic.h"

#include "engine/ComponentRegistry.h"
#include "engine/Math.h"
#include "skeleton/SkeletonViewBase.h"

namespace Skeleton {

// Where the UI canvas puts a skeleton on the screen, from the view's
// rectangle transform and the canvas around it.
struct UiPlacement {
    // Screen pixels (origin top-left, y down) of the rectangle's pivot: the
    // skeleton's origin lands here.
    Engine::Vec2 pivot;
    // Screen pixels per canvas unit (the canvas's scale from its reference
    // resolution to the window).
    float canvasScale = 1;
    // The rectangle's rotation on the canvas, degrees counter-clockwise as
    // seen on the screen, and its scale (the product down the hierarchy).
    float rotation = 0;
    Engine::Vec2 scale{1, 1};
    // The product of the canvas groups' alpha above the view.
    float alpha = 1;
};

// A skeleton drawn by the UI canvas among its images, in hierarchy order; the
// world pass leaves it alone. Its animations advance every frame like the
// world view's. One skeleton unit spans pixelsPerUnit canvas units (so an
// attachment of default size shows its atlas pixels one to one on the
// reference canvas when this equals the atlas's pixelsPerUnit).
//
// What the canvas does for it, in its drawing pass, for each active and
// enabled SkeletonUiView at its place in the hierarchy:
//     Skeleton::UiPlacement p;
//     p.pivot = <the rectangle's pivot in screen pixels>;
//     p.canvasScale = <screen pixels per canvas unit>;
//     p.rotation = <the rectangle's z rotation>;  p.scale = <its lossy scale>;
//     p.alpha = <the canvas groups' alpha>;
//     view->DrawOnCanvas(context, p);
// and for Skeleton.SkeletonUiView to be authored under the canvas, its
// object carries the rectangle transform like any other UI element.
class SkeletonUiView : public SkeletonViewBase<Engine::Component>, public Engine::CanvasDrawable {
    ENGINE_COMPONENT(Skeleton.SkeletonUiView)

    float pixelsPerUnit = 100;

    // Skeleton space (y up) to screen pixels (y down) for a placement.
    Affine2 SkeletonToScreen(const UiPlacement& placement) const;
    // Nothing for a view that is not active and enabled.
    void DrawOnCanvas(Engine::DrawContext& context, const UiPlacement& placement);
    // How the canvas draws it, at its place among the images.
    void DrawOnCanvas(Engine::DrawContext& context, const Engine::CanvasPlacement& placement) override;

    void BindFields(Engine::FieldVisitor& v) override;
};

}  // namespace Skeleton
