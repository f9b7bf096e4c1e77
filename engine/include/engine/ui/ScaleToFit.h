#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/ui/LayoutController.h"

namespace Engine {

// Scales its object uniformly so that its rectangle fits inside the parent's
// rectangle, and never above maxScale: a group authored for one screen shape
// (a stage of performers, a row of buttons) keeps its proportions and shrinks
// as a whole on a narrower or lower screen instead of running off its edges.
// The group is placed by its anchors and pivot as usual and scales about its
// pivot, so a group anchored and pivoted at its parent's centre stays centred.
// padding is room kept free on both sides of the parent on each axis (for
// controls beside the group): the group fits in the parent's size less twice
// the padding. The fit counts the group's own size only (keep anchoredPosition
// 0 on the axis that must fit). The scale is set in the layout pass, before
// the rectangle is placed; z scale is kept.
//
// Authored fields: "maxScale" (default 1: shrink only), "padding" ([x, y]).
class ScaleToFit : public LayoutController {
    ENGINE_COMPONENT(Engine.ScaleToFit)

    ScaleToFit() = default;

    float maxScale = 1;
    Vec2 padding;

    // The uniform scale at which a rectangle of `size` fits inside `bounds`,
    // capped at maxScale; maxScale when either size is not positive.
    static float FitScale(Vec2 size, Vec2 bounds, float maxScale);

    void BeforePlacing(RectTransform& self, const Rect& parentRect) override;
    void BindFields(FieldVisitor& v) override;
};

}  // namespace Engine
