#include "skeleton/SkeletonView.h"

#include "engine/FieldVisitor.h"
#include "engine/Transform.h"

namespace Skeleton {

Affine2 SkeletonView::SkeletonToScreen(const Engine::DrawContext& context) const {
    // Transform and camera are both affine in the plane, so three points give
    // the whole map; this spares a matrix walk per vertex.
    const Engine::Transform* t = transform();
    auto screen = [&](float x, float y) { return context.WorldToScreen(t->TransformPoint({x, y, 0})); };
    return Affine2::FromImages(screen(0, 0), screen(1, 0), screen(0, 1));
}

void SkeletonView::Draw(Engine::DrawContext& context) { DrawSkeleton(context, SkeletonToScreen(context)); }

void SkeletonView::BindFields(Engine::FieldVisitor& v) {
    SkeletonViewBase::BindFields(v);
    v.Field("sortingOrder", _sortingOrder);
}

}  // namespace Skeleton
