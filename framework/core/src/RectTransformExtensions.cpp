#include "framework/core/RectTransformExtensions.h"

#include <cmath>

#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace Korvel::Framework {

using Engine::RectTransform;
using Engine::Vec2;

void RectTransformExtensions::SetWidth(RectTransform* r, float width) {
    Require(r)->SetSizeKeepingAnchors(RectTransform::Axis::Horizontal, width);
}

void RectTransformExtensions::SetHeight(RectTransform* r, float height) {
    Require(r)->SetSizeKeepingAnchors(RectTransform::Axis::Vertical, height);
}

void RectTransformExtensions::AnchorToCorners(RectTransform* r) {
    Require(r);
    const Engine::SceneObject* o = r->sceneObject();
    const RectTransform* parent = o && o->parent() ? RectTransform::Of(o->parent()) : nullptr;
    if (!parent) return;

    const Engine::Rect parentRect = parent->rect();
    // A parent without width (or height) gives no share to anchor to: dividing
    // by it would leave the anchors infinite or not a number.
    const bool horizontal = parentRect.w != 0 && std::isfinite(parentRect.w);
    const bool vertical = parentRect.h != 0 && std::isfinite(parentRect.h);
    if (!horizontal && !vertical) return;

    const Vec2 offsetMin = r->offsetMin();
    const Vec2 offsetMax = r->offsetMax();
    Vec2 anchorMin = r->anchorMin();
    Vec2 anchorMax = r->anchorMax();
    Vec2 newOffsetMin = offsetMin;
    Vec2 newOffsetMax = offsetMax;
    if (horizontal) {
        anchorMin.x += offsetMin.x / parentRect.w;
        anchorMax.x += offsetMax.x / parentRect.w;
        newOffsetMin.x = newOffsetMax.x = 0;
    }
    if (vertical) {
        anchorMin.y += offsetMin.y / parentRect.h;
        anchorMax.y += offsetMax.y / parentRect.h;
        newOffsetMin.y = newOffsetMax.y = 0;
    }
    // The anchors move first with the offsets kept, then the offsets drop to
    // zero: the corners end where they were.
    r->SetAnchors(anchorMin, anchorMax);
    r->SetOffsetMin(newOffsetMin);
    r->SetOffsetMax(newOffsetMax);
}

}  // namespace Korvel::Framework
