/*
 * Places a rectangle by anchors, pivot, size delta and anchored position within the parent's
 * rectangle, and keeps the plain local position in step. _appliedLocal remembers the x and y that
 * layout last settled on; a local position that differs from it was moved from elsewhere, and the
 * anchored position is then derived back from it. Setters that change anchors, pivot or size
 * therefore call Adopt first, change their fields and end with ApplySubtree, since the children
 * are placed within this rectangle.
 */
#include "engine/ui/RectTransform.h"
#include "../ComponentRoles.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "UiInternal.h"

namespace Engine {

namespace {
Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
}  // namespace

RectTransform* RectTransform::Ensure(SceneObject* object) {
    if (!object) return nullptr;
    if (auto* rt = Of(object)) return rt;
    // The object takes ownership of the new transform, so it is looked up again rather than kept
    // from here.
    object->ReplaceTransform(std::make_unique<RectTransform>());
    return Of(object);
}

RectTransform* RectTransform::Of(const SceneObject* object) {
    // Asked for every object of every canvas pass: the transform's roles, not a dynamic_cast.
    Transform* t = object ? object->transform() : nullptr;
    return t && ComponentRoles::Is(*t, ComponentRoles::RECT_TRANSFORM) ? static_cast<RectTransform*>(t) : nullptr;
}

// ---- the rectangle ----

Rect RectTransform::ParentRect() const {
    const SceneObject* o = sceneObject();
    if (!o || !o->parent()) return {};
    const RectTransform* p = Of(o->parent());
    return p ? p->rect() : Rect{};
}

// The result is in local space with the pivot at the origin. With a parent 200 wide, anchors 0 to
// 1, a size delta of -20 and pivot 0.5, w is 180 and x is -90. A negative size is not clamped.
Rect RectTransform::RectIn(const Rect& parentRect) const {
    const float w = parentRect.w * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x;
    const float h = parentRect.h * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y;
    return {-_pivot.x * w, -_pivot.y * h, w, h};
}

// Climbs through the parents on each call until one has no RectTransform; passes that walk down
// the tree use RectIn with the rectangle they already hold.
Rect RectTransform::rect() const { return RectIn(ParentRect()); }

// The point in the parent's space that the anchored position is measured from. For a parent from
// -100 to 100 with anchors 0.25 and 0.75, pivot 0.5 gives 0 and pivot 0 gives -50.
Vec2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const Vec2 share = Lerp(_anchorMin, _anchorMax, _pivot);
    return {parentRect.x + parentRect.w * share.x, parentRect.y + parentRect.h * share.y};
}

// ---- keeping the local position in step ----

Vec2 RectTransform::anchoredPosition() const {
    const Vec3 local = localPosition();
    // The comparison is exact on purpose: an untouched position returns the stored value and
    // gathers no rounding error from being derived again.
    if (local.x == _appliedLocal.x && local.y == _appliedLocal.y) return _anchoredPosition;
    const Vec2 reference = AnchorReference(ParentRect()) + _layoutOffset;
    return {local.x - reference.x, local.y - reference.y};
}

// Has to run before anchors, pivot or size change, because a position set from elsewhere must be
// converted against the reference point it was set under.
void RectTransform::Adopt() { _anchoredPosition = anchoredPosition(); }

void RectTransform::ApplyLayout(const Rect& parentRect) {
    const Vec3 local = localPosition();
    const Vec2 reference = AnchorReference(parentRect) + _layoutOffset;
    // Takes over a move made through the local position. With the reference at 50 and 70 applied
    // last, a local x of 90 turns the anchored position into 40, and the element stays at 90.
    if (local.x != _appliedLocal.x || local.y != _appliedLocal.y)
        _anchoredPosition = {local.x - reference.x, local.y - reference.y};
    const Vec2 placed = reference + _anchoredPosition;
    // Written only on a change, so a settled layout leaves the transform alone; z passes through
    // untouched.
    if (placed.x != local.x || placed.y != local.y) SetLocalPosition({placed.x, placed.y, local.z});
    _appliedLocal = placed;
}

void RectTransform::ApplySelf() { ApplyLayout(ParentRect()); }

// A child without a RectTransform ends the descent on its branch, even if there are rectangles
// below it.
void RectTransform::ApplySubtree() {
    ApplySelf();
    const SceneObject* o = sceneObject();
    if (!o) return;
    for (size_t i = 0; i < o->childCount(); ++i)
        if (RectTransform* child = Of(o->GetChild(i))) child->ApplySubtree();
}

void RectTransform::RefreshLayout() {
    if (sceneObject()) ApplySubtree();
}

// ---- setters ----

void RectTransform::SetAnchorMin(Vec2 value) {
    Adopt();
    _anchorMin = value;
    ApplySubtree();
}

void RectTransform::SetAnchorMax(Vec2 value) {
    Adopt();
    _anchorMax = value;
    ApplySubtree();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Adopt();
    _anchorMin = min;
    _anchorMax = max;
    ApplySubtree();
}

// The anchored position stays, so the rectangle shifts around it: with both anchors at one point
// and a width of 100, going from pivot 0 to 1 moves it 100 to the left.
void RectTransform::SetPivot(Vec2 value) {
    Adopt();
    _pivot = value;
    ApplySubtree();
}

void RectTransform::SetAnchoredPosition(Vec2 value) {
    _anchoredPosition = value;
    // Marks the current local position as ours, so that it is not taken over.
    const Vec3 local = localPosition();
    _appliedLocal = {local.x, local.y};
    // Only the position changed, not the size the children are laid out in, so the subtree needs
    // no pass.
    ApplySelf();
}

Vec3 RectTransform::anchoredPositionAndZ() const {
    const Vec2 a = anchoredPosition();
    return {a.x, a.y, localPosition().z};
}

void RectTransform::SetAnchoredPositionAndZ(Vec3 value) {
    const Vec3 local = localPosition();
    if (local.z != value.z) {
        // x and y go in unchanged; SetAnchoredPosition replaces them next and keeps this z.
        SetLocalPosition({local.x, local.y, value.z});
    }
    SetAnchoredPosition({value.x, value.y});
}

void RectTransform::SetSizeDelta(Vec2 value) {
    Adopt();
    _sizeDelta = value;
    ApplySubtree();
}

// The lower left corner measured from the minimum anchor. The part stretched by the anchors
// cancels out: position 10, size delta 100 and pivot 0.5 give -40, whatever the parent's size.
Vec2 RectTransform::offsetMin() const {
    const Vec2 a = anchoredPosition();
    return {a.x - _sizeDelta.x * _pivot.x, a.y - _sizeDelta.y * _pivot.y};
}

Vec2 RectTransform::offsetMax() const {
    const Vec2 a = anchoredPosition();
    return {a.x + _sizeDelta.x * (1 - _pivot.x), a.y + _sizeDelta.y * (1 - _pivot.y)};
}

// Moves the lower left corner while offsetMax stays. From position 10, size delta 100 and pivot
// 0.5, the offsets are -40 and 60; setting the minimum to -20 gives size delta 80 and position 20,
// which leaves the maximum at 60.
void RectTransform::SetOffsetMin(Vec2 value) {
    Adopt();
    const Vec2 old = offsetMin();
    const Vec2 move = value - old;
    _sizeDelta = _sizeDelta - move;
    _anchoredPosition = _anchoredPosition + Vec2{move.x * (1 - _pivot.x), move.y * (1 - _pivot.y)};
    ApplySubtree();
}

// The mirror case: the size grows by the move and the position takes the pivot's share of it,
// which holds offsetMin still.
void RectTransform::SetOffsetMax(Vec2 value) {
    Adopt();
    const Vec2 old = offsetMax();
    const Vec2 move = value - old;
    _sizeDelta = _sizeDelta + move;
    _anchoredPosition = _anchoredPosition + Vec2{move.x * _pivot.x, move.y * _pivot.y};
    ApplySubtree();
}

// Solves RectIn for the size delta: in a parent 200 wide with anchors 0 and 0.5, a size of 150
// needs a delta of 50. Stretched anchors still follow later changes of the parent.
void RectTransform::SetSizeKeepingAnchors(Axis axis, float size) {
    Adopt();
    const Rect parent = ParentRect();
    if (axis == Axis::Horizontal) _sizeDelta.x = size - parent.w * (_anchorMax.x - _anchorMin.x);
    else _sizeDelta.y = size - parent.h * (_anchorMax.y - _anchorMin.y);
    ApplySubtree();
}

// ---- where it is ----

void RectTransform::WorldCorners(Vec3 (&corners)[4]) const {
    const Rect r = rect();
    corners[0] = TransformPoint({r.x, r.y, 0});
    corners[1] = TransformPoint({r.x, r.y + r.h, 0});
    corners[2] = TransformPoint({r.x + r.w, r.y + r.h, 0});
    corners[3] = TransformPoint({r.x + r.w, r.y, 0});
}

// Picks the world corners so that the result runs top-left, top-right, bottom-right, bottom-left,
// as in UiDetail::ScreenCorners.
void RectTransform::ScreenCorners(Vec2 (&corners)[4]) const {
    Vec3 world[4];
    WorldCorners(world);
    // World corners go bottom-left, top-left, top-right, bottom-right.
    const int order[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        const ScreenPoint s = Canvas::WorldToScreen(world[order[i]]);
        corners[i] = {s.x, s.y};
    }
}

// For a rotated rectangle this is the bounding box, which is larger than the shape itself.
Rect RectTransform::screenRect() const {
    Vec2 c[4];
    ScreenCorners(c);
    return UiDetail::BoxOf(c);
}

ScreenPoint RectTransform::screenCenter() const {
    const Rect r = rect();
    return Canvas::WorldToScreen(TransformPoint({r.x + r.w * 0.5f, r.y + r.h * 0.5f, 0}));
}

bool RectTransform::ContainsScreenPoint(ScreenPoint point) const {
    const Rect r = rect();
    // Written as negations so that a NaN size is turned away along with an empty one.
    if (!(r.w > 0) || !(r.h > 0)) return false;
    // Testing in local space respects rotation and scale, which the screen box would not.
    const Vec3 local = InverseTransformPoint(Canvas::ScreenToWorld(point));
    return local.x >= r.x && local.x < r.x + r.w && local.y >= r.y && local.y < r.y + r.h;
}

// ---- content ----

void RectTransform::BindFields(FieldVisitor& v) {
    Transform::BindFields(v);
    // A "position" read just now (and no anchoredPosition below) stands as the local position.
    Adopt();
    v.Field("anchorMin", _anchorMin);
    v.Field("anchorMax", _anchorMax);
    v.Field("pivot", _pivot);
    v.Field("anchoredPosition", _anchoredPosition);
    v.Field("sizeDelta", _sizeDelta);
    // Marking the local position as applied makes the fields just bound win; otherwise ApplySelf
    // would derive the anchored position from the old place again.
    const Vec3 local = localPosition();
    _appliedLocal = {local.x, local.y};
    ApplySelf();
}

}  // namespace Engine
