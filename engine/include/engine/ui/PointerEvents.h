#pragma once

#include "engine/Input.h"
#include "engine/Object.h"

namespace Engine {

class SceneObject;
class UiGraphic;

// One pointer as the event system tracks it, handed to every pointer handler.
struct PointerEventData {
    // 0 for the primary pointer (the mouse, or the first touch on a phone);
    // other touches by their finger id.
    int fingerId = 0;
    ScreenPoint position;
    // Movement since the previous frame.
    ScreenPoint delta;
    // Where the current press began.
    ScreenPoint pressPosition;
    // The topmost element under the pointer and its object (empty over nothing).
    Handle<UiGraphic> hit;
    Handle<SceneObject> hovered;
    // The object that took the current press (got the down, or the first
    // object with a click handler when none took the down), and the object
    // actually hit when the press began.
    Handle<SceneObject> pressed;
    Handle<SceneObject> pressHit;
    // The object with a drag handler that the press may drag, and whether it is.
    Handle<SceneObject> dragged;
    bool dragging = false;
    // Cleared when a drag takes the press over: its release is no click.
    bool clickPending = false;
};

// Pointer handlers, implemented by components beside their component base:
//     class TrayButton : public Component, public PointerDownHandler, public PointerUpHandler
// The event system finds them on the object hit and its ancestors. Only
// components enabled on active objects are called.
//
//   down   the first object up from the hit one (itself included) that has a
//          down handler gets it, on every down handler it carries
//   up     the object that took the press, when the press ends, wherever the
//          pointer is then
//   click  the object that took the press, when it ends over the same object's
//          click handler and no drag took the press over
//   enter, exit  every object between the hovered element and the first
//          ancestor it shares with the previously hovered one; a touch enters
//          when it lands and exits when it lifts
//   drag   the first object up with a drag handler: begin once the pointer has
//          moved DRAG_THRESHOLD pixels while pressed, then every frame it
//          moves, end on release; beginning sends up to the pressed object
//          (when it is another one) and cancels its click
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& event) = 0;
};

class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& event) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDragStart(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData& event) = 0;
    virtual void OnDragEnd(const PointerEventData&) {}
};

}  // namespace Engine
