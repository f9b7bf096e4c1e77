#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Drawing.h"
#include "skeleton/SkeletonViewBase.h"

namespace Skeleton {

// A skeleton in the 2D world: its origin sits on the object's position, one
// skeleton unit is one unit of the object's local space, and it turns and
// scales with the transform. Drawn through the main camera in the world's
// draw order (see Engine::Drawable); sortingOrder as for sprites.
class SkeletonView : public SkeletonViewBase<Engine::Drawable> {
    ENGINE_COMPONENT(Skeleton.SkeletonView)

    int sortingOrder() const override { return _sortingOrder; }
    void SetSortingOrder(int value) { _sortingOrder = value; }

    // Skeleton space to screen pixels for this context's camera.
    Affine2 SkeletonToScreen(const Engine::DrawContext& context) const;

    void Draw(Engine::DrawContext& context) override;
    void BindFields(Engine::FieldVisitor& v) override;

private:
    int _sortingOrder = 0;
};

}  // namespace Skeleton
