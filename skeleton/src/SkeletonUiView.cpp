/*
 * Draws a skeleton on a canvas by folding its placement into one matrix for the shared
 * DrawSkeleton. An engine placement is first copied into a UiPlacement, so both DrawOnCanvas
 * overloads pass the same enabled check.
 */
#include "skeleton/SkeletonUiView.h"

#include "engine/FieldVisitor.h"

namespace Skeleton {

Affine2 SkeletonUiView::SkeletonToScreen(const UiPlacement& placement) const {
    const float unit = pixelsPerUnit;
    const Affine2 onCanvas =
        Affine2::FromParts({0, 0}, placement.rotation, {placement.scale.x * unit, placement.scale.y * unit});
    // Canvas units are y up like the skeleton; the screen is y down.
    const Affine2 toScreen{placement.canvasScale, 0, 0, -placement.canvasScale, placement.pivot.x, placement.pivot.y};
    // The right-hand matrix applies first: with pixelsPerUnit 100, scale 1, no rotation and
    // canvasScale 2, skeleton point (1, 1) becomes (100, 100), then the pivot plus (200, -200).
    return toScreen * onCanvas;
}

void SkeletonUiView::DrawOnCanvas(Engine::DrawContext& context, const UiPlacement& placement) {
    if (!isActiveAndEnabled()) return;
    DrawSkeleton(context, SkeletonToScreen(placement), {1, 1, 1, placement.alpha});
}

void SkeletonUiView::BindFields(Engine::FieldVisitor& v) {
    SkeletonViewBase::BindFields(v);
    v.Field("pixelsPerUnit", pixelsPerUnit);
}

}  // namespace Skeleton

namespace Skeleton {

void SkeletonUiView::DrawOnCanvas(Engine::DrawContext& context, const Engine::CanvasPlacement& placement) {
    UiPlacement p;
    p.pivot = placement.pivot;
    p.canvasScale = placement.canvasScale;
    p.rotation = placement.rotation;
    p.scale = placement.scale;
    p.alpha = placement.alpha;
    DrawOnCanvas(context, p);
}

}  // namespace Skeleton
