/*
 * Scales an element evenly before it is placed, so that its rectangle fits the parent's less the
 * padding, up to maxScale.
 */
#include "engine/ui/ScaleToFit.h"

#include <algorithm>
#include <cmath>

#include "engine/FieldVisitor.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

float ScaleToFit::FitScale(Vec2 size, Vec2 bounds, float cap) {
    const float limit = std::isfinite(cap) && cap > 0 ? cap : 1.0f;
    // Without a usable size or room there is no ratio to take, so the cap itself is returned.
    if (!(size.x > 0) || !(size.y > 0) || !(bounds.x > 0) || !(bounds.y > 0)) return limit;
    // The tighter axis decides: 400 by 100 in 200 by 100 with cap 1 gives 0.5.
    return std::min({limit, bounds.x / size.x, bounds.y / size.y});
}

void ScaleToFit::BeforePlacing(RectTransform& self, const Rect& parentRect) {
    // RectIn leaves the local scale out, so the scale set here does not feed into the next pass.
    const Rect own = self.RectIn(parentRect);
    const Vec2 bounds{parentRect.w - 2 * padding.x, parentRect.h - 2 * padding.y};
    const float s = FitScale({own.w, own.h}, bounds, maxScale);
    const Vec3 current = self.localScale();
    // Only a change is set, so that a steady layout leaves the transform alone.
    if (std::fabs(current.x - s) > 1e-6f || std::fabs(current.y - s) > 1e-6f) self.SetLocalScale({s, s, current.z});
}

void ScaleToFit::BindFields(FieldVisitor& v) {
    v.Field("maxScale", maxScale);
    v.Field("padding", padding);
}

}  // namespace Engine
