#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectClip.h"

namespace Engine {

class RectTransform;

// A viewport that clips its content and scrolls it by dragging: put it on the
// visible window, make `content` (a child of this object, usually with a
// GridLayout that fits its size to the items) hold the items. Dragging moves
// the content along the enabled axes and stops at its edges: content larger
// than the viewport cannot be pulled past either end, content smaller than it
// stays against the start (left, top). A press on a button inside that turns
// into a drag scrolls instead of clicking. Drags start on graphics only, so
// give the viewport an image (transparent will do) to catch them between items.
//
// Authored fields: "content" (a reference), "scrollsX", "scrollsY".
class ScrollView : public RectClip, public DragHandler {
    ENGINE_COMPONENT(Engine.ScrollView)

    ScrollView() = default;

    Handle<RectTransform> content;
    bool scrollsX = true;
    bool scrollsY = false;

    // Moves the content by `delta` canvas units (within the limits).
    void ScrollBy(Vec2 delta);

    void OnDragStart(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;

    void BindFields(FieldVisitor& v) override;

private:
    // Keeps the content within the viewport along the enabled axes.
    void Clamp();
};

}  // namespace Engine
