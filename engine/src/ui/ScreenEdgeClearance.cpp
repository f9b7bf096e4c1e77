#include "engine/ui/ScreenEdgeClearance.h"

#include <cmath>

#include "UiInternal.h"
#include "engine/FieldVisitor.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
// The move along one axis that brings [low, high] within [min, max], the
// lower edge winning when both cannot hold.
float AxisShift(float low, float high, float min, float max) {
    if (low < min) return min - low;
    if (high > max) return std::max(max - high, min - low);
    return 0;
}
}  // namespace

Vec2 ScreenEdgeClearance::ShiftFor(const Rect& box, Vec2 screen) const {
    const float x = AxisShift(box.x, box.x + box.w, left, screen.x - right);
    // Screen y runs down: the bottom edge is the "low" end of a flipped axis.
    const float up = AxisShift(screen.y - (box.y + box.h), screen.y - box.y, bottom, screen.y - top);
    return {x, -up};
}

void ScreenEdgeClearance::AfterPlacing(RectTransform& self, const Rect& parentRect) {
    const Transform* parent = self.parent();
    if (!parent) return;
    // Where the rectangle would be without the offset last applied.
    const Vec2 offset = self.layoutOffset();
    const Vec3 origin = parent->TransformPoint({0, 0, 0});
    const Vec3 moved = parent->TransformPoint({offset.x, offset.y, 0}) - origin;
    Rect box = self.screenRect();
    box.x -= moved.x;
    box.y += moved.y;  // world y up, screen y down
    const Vec2 shift = ShiftFor(box, UiDetail::ScreenSize());
    // Back into the parent's units (world y up).
    const Vec3 at = parent->InverseTransformPoint(origin + Vec3{shift.x, -shift.y, 0}) -
                    parent->InverseTransformPoint(origin);
    const Vec2 wanted{at.x, at.y};
    if (!std::isfinite(wanted.x) || !std::isfinite(wanted.y)) return;
    if (std::fabs(wanted.x - offset.x) < 1e-4f && std::fabs(wanted.y - offset.y) < 1e-4f) return;
    self.SetLayoutOffset(wanted);
    self.ApplyLayout(parentRect);
}

void ScreenEdgeClearance::BindFields(FieldVisitor& v) {
    v.Field("left", left);
    v.Field("top", top);
    v.Field("right", right);
    v.Field("bottom", bottom);
}

}  // namespace Engine
