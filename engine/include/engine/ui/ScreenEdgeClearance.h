#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/ui/LayoutController.h"

namespace Engine {

// Keeps its object's rectangle at least so many screen pixels away from each
// edge of the window, for what the platform draws over the canvas in pixels
// rather than canvas units (an ad banner along the bottom edge, a status bar):
// on a screen where the authored placement comes closer, the rectangle is
// moved (not resized) just far enough; where it is clear, it stays as
// authored. A rectangle too large to clear two opposite edges keeps clear of
// the left and the bottom one. The move is the rectangle transform's layout
// offset, set in the layout pass once the rectangle is placed; turned
// parents are treated as upright.
//
// Authored fields: "left", "top", "right", "bottom" (pixels, default 0).
class ScreenEdgeClearance : public LayoutController {
    ENGINE_COMPONENT(Engine.ScreenEdgeClearance)

    ScreenEdgeClearance() = default;

    float left = 0, top = 0, right = 0, bottom = 0;

    // How far (pixels, y down) a screen box must move to keep these clearances
    // on a screen of `screen` pixels.
    Vec2 ShiftFor(const Rect& box, Vec2 screen) const;

    void AfterPlacing(RectTransform& self, const Rect& parentRect) override;
    void BindFields(FieldVisitor& v) override;
};

}  // namespace Engine
