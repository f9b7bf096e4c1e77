/*
 * Moves a content rectangle within the viewport, which is the object's own RectTransform. A drag
 * becomes a move in the space of the content's parent, ScrollBy drops the axes that do not scroll
 * and shifts the anchored position, and Clamp then pulls the content back from any gap it left.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
// A move in canvas world space expressed in the local space of `t`.
Vec2 WorldMoveIn(const Transform* t, Vec3 from, Vec3 to) {
    if (!t) return {to.x - from.x, to.y - from.y};
    const Vec3 a = t->InverseTransformPoint(from), b = t->InverseTransformPoint(to);
    return {b.x - a.x, b.y - a.y};
}
}  // namespace

void ScrollView::ScrollBy(Vec2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vec2 d{scrollsX ? delta.x : 0, scrollsY ? delta.y : 0};
    if (d.x != 0 || d.y != 0) c->SetAnchoredPosition(c->anchoredPosition() + d);
    // Runs even when nothing moved, so content that has changed size is pulled back too.
    Clamp();
}

void ScrollView::Clamp() {
    RectTransform* c = content.get();
    const RectTransform* viewport = RectTransform::Of(sceneObject());
    if (!c || !viewport) return;
    Vec3 world[4];
    c->WorldCorners(world);
    Vec2 lo{0, 0}, hi{0, 0};
    for (int i = 0; i < 4; ++i) {
        const Vec3 p = viewport->InverseTransformPoint(world[i]);
        // Starting from the first corner keeps the viewport's origin from counting as part of the
        // content.
        if (i == 0) lo = hi = {p.x, p.y};
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const Rect v = viewport->rect();
    Vec2 fix{0, 0};
    if (scrollsX) {
        // Viewport units throughout: with a viewport from -100 to 100, content from -250 to 50
        // leaves a gap at the right and is moved by 50.
        if (hi.x - lo.x <= v.w || lo.x > v.x) fix.x = v.x - lo.x;  // small content stays at the left
        else if (hi.x < v.x + v.w) fix.x = v.x + v.w - hi.x;
    }
    if (scrollsY) {
        const float top = v.y + v.h;
        if (hi.y - lo.y <= v.h || hi.y < top) fix.y = top - hi.y;  // small content stays at the top
        else if (lo.y > v.y) fix.y = v.y - lo.y;
    }
    if (fix.x == 0 && fix.y == 0) return;
    // Subtracting two mapped points removes the translation and leaves the move with its rotation
    // and scale, which the anchored position needs in the space of the content's parent.
    const Vec3 from = viewport->TransformPoint({0, 0, 0}), to = viewport->TransformPoint({fix.x, fix.y, 0});
    c->SetAnchoredPosition(c->anchoredPosition() + WorldMoveIn(c->parent(), from, to));
}

// Nothing to remember here, as each drag event brings its own delta.
void ScrollView::OnDragStart(const PointerEventData&) {}

void ScrollView::OnDrag(const PointerEventData& event) {
    RectTransform* c = content.get();
    if (!c) return;
    // Mapping both the previous and the current pointer position lets the content follow the
    // pointer at any canvas scale.
    const ScreenPoint before{event.position.x - event.delta.x, event.position.y - event.delta.y};
    ScrollBy(WorldMoveIn(c->parent(), Canvas::ScreenToWorld(before), Canvas::ScreenToWorld(event.position)));
}

void ScrollView::BindFields(FieldVisitor& v) {
    v.Field("content", content);
    v.Field("scrollsX", scrollsX);
    v.Field("scrollsY", scrollsY);
}

}  // namespace Engine
