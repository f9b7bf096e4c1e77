// Pointer input for the UI: each frame the primary pointer and every touch
// are raycast, and the changes since the last frame become handler calls.

#include "engine/ui/EventSystem.h"

#include "engine/InputCapture.h"

#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "UiInternal.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Raycaster.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

namespace {

constexpr size_t MAX_TOUCHES = 10;
constexpr size_t MAX_HANDLERS_PER_OBJECT = 16;
constexpr size_t MAX_CHAIN = 64;  // hierarchy depth followed for enter and exit

// Objects from the hovered one upwards, nearest first.
struct Chain {
    std::array<ObjectId, MAX_CHAIN> ids;
    size_t count = 0;
    bool Contains(ObjectId id) const {
        for (size_t i = 0; i < count; ++i)
            if (ids[i] == id) return true;
        return false;
    }
};

struct Track {
    bool used = false;
    bool seen = false;
    bool down = false;  // a press under way
    bool placed = false;  // position known (the first frame has no delta)
    PointerEventData data;
    Chain entered;  // the objects that heard enter and not yet exit
};

struct EventState {
    Track primary;
    std::array<Track, MAX_TOUCHES> touches;
    std::vector<RaycastHit> hits;  // reused every frame
    bool installed = false;
};

EventState& State() {
    static EventState s;
    return s;
}

template <class H>
bool Has(const SceneObject* o) {
    for (auto& c : o->components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

// The first object from `o` up that carries an enabled handler of kind H,
// passing over objects where a canvas group forbids starting anything.
template <class H>
SceneObject* FirstUp(SceneObject* o) {
    for (SceneObject* p = o; p; p = p->parent())
        if (Has<H>(p) && CanvasGroup::InteractableAt(p)) return p;
    return nullptr;
}

// Calls `call` on every enabled handler of kind H on the object. Handlers may
// destroy things or switch each other off: each is looked up again before its call.
template <class H, class F>
void Send(SceneObject* o, const char* what, F&& call) {
    if (!o) return;
    std::array<ObjectId, MAX_HANDLERS_PER_OBJECT> ids;
    size_t n = 0;
    for (auto& c : o->components())
        if (n < ids.size() && dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) ids[n++] = c->id();
    for (size_t i = 0; i < n; ++i) {
        auto* c = dynamic_cast<Component*>(Object::Find(ids[i]));
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            call(*dynamic_cast<H*>(c));
        } catch (const std::exception& e) {
            Log::Error(std::string("pointer ") + what + " for " + c->typeName() + " on '" + c->sceneObject()->path() +
                       "' failed: " + e.what());
        }
    }
}

// Moves the pointer's hover to `target`: objects it has left hear exit
// (nearest first), then objects it is now in hear enter (nearest first).
// Objects under a group that is not interactable are not entered, and what
// was never entered is never exited.
void HoverTo(Track& t, SceneObject* target) {
    PointerEventData& d = t.data;
    if (d.hovered.get() == target) return;
    Chain now;
    for (SceneObject* o = target; o && now.count < now.ids.size(); o = o->parent()) now.ids[now.count++] = o->id();

    Chain kept;
    for (size_t i = 0; i < t.entered.count; ++i) {
        const ObjectId id = t.entered.ids[i];
        if (now.Contains(id)) {
            kept.ids[kept.count++] = id;
            continue;
        }
        if (auto* o = dynamic_cast<SceneObject*>(Object::Find(id)))
            Send<PointerExitHandler>(o, "exit", [&](PointerExitHandler& h) { h.OnPointerExit(d); });
    }
    d.hovered = target;
    Chain entered;
    for (size_t i = 0; i < now.count; ++i) {
        if (kept.Contains(now.ids[i])) continue;
        auto* o = dynamic_cast<SceneObject*>(Object::Find(now.ids[i]));
        if (!o || !CanvasGroup::InteractableAt(o)) continue;
        entered.ids[entered.count++] = now.ids[i];
        Send<PointerEnterHandler>(o, "enter", [&](PointerEnterHandler& h) { h.OnPointerEnter(d); });
    }
    for (size_t i = 0; i < kept.count && entered.count < entered.ids.size(); ++i) entered.ids[entered.count++] = kept.ids[i];
    t.entered = entered;
}

void EndPress(Track& t) {
    PointerEventData& d = t.data;
    d.pressed.Reset();
    d.pressHit.Reset();
    d.dragged.Reset();
    d.dragging = false;
    d.clickPending = false;
    t.down = false;
}

void Release(Track& t, SceneObject* target, bool canceled) {
    PointerEventData& d = t.data;
    if (!t.down) return;
    SceneObject* pressed = d.pressed.get();
    if (pressed) Send<PointerUpHandler>(pressed, "up", [&](PointerUpHandler& h) { h.OnPointerUp(d); });
    pressed = d.pressed.get();
    if (!canceled && d.clickPending && pressed && FirstUp<PointerClickHandler>(target) == pressed)
        Send<PointerClickHandler>(pressed, "click", [&](PointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        Send<DragHandler>(d.dragged.get(), "end of drag", [&](DragHandler& h) { h.OnDragEnd(d); });
    EndPress(t);
}

void Press(Track& t, SceneObject* target) {
    PointerEventData& d = t.data;
    if (t.down) Release(t, target, true);  // a release we never saw
    t.down = true;
    d.pressPosition = d.position;
    d.clickPending = true;
    d.dragging = false;
    d.pressHit = target;
    SceneObject* handler = FirstUp<PointerDownHandler>(target);
    d.pressed = handler ? handler : FirstUp<PointerClickHandler>(target);
    d.dragged = FirstUp<DragHandler>(target);
    if (handler) Send<PointerDownHandler>(handler, "down", [&](PointerDownHandler& h) { h.OnPointerDown(d); });
}

void DragStep(Track& t) {
    PointerEventData& d = t.data;
    if (!t.down || !d.dragged) return;
    const bool moved = d.delta.x != 0 || d.delta.y != 0;
    if (!d.dragging) {
        const float dx = d.position.x - d.pressPosition.x, dy = d.position.y - d.pressPosition.y;
        if (std::sqrt(dx * dx + dy * dy) < EventSystem::DRAG_THRESHOLD) return;
        d.dragging = true;
        Send<DragHandler>(d.dragged.get(), "start of drag", [&](DragHandler& h) { h.OnDragStart(d); });
        // The drag takes the press over from another object: it hears its press end, unclicked.
        if (SceneObject* pressed = d.pressed.get(); pressed && pressed != d.dragged.get()) {
            Send<PointerUpHandler>(pressed, "up", [&](PointerUpHandler& h) { h.OnPointerUp(d); });
            d.pressed.Reset();
            d.clickPending = false;
        }
    }
    if (moved) Send<DragHandler>(d.dragged.get(), "drag", [&](DragHandler& h) { h.OnDrag(d); });
}

// One frame of one pointer. A touch that lifts leaves whatever it hovered.
void Step(Track& t, ScreenPoint position, bool wentDown, bool wentUp, bool held, bool canceled, bool leaves) {
    EventState& s = State();
    PointerEventData& d = t.data;
    d.delta = t.placed ? ScreenPoint{position.x - d.position.x, position.y - d.position.y} : ScreenPoint{};
    d.position = position;
    t.placed = true;

    // The primary pointer goes first, right after the frame's layout pass;
    // later pointers lay out again, as handlers may have changed things.
    if (&t == &s.primary) UiDetail::RaycastLaidOut(position, s.hits);
    else Raycaster::RaycastAll(position, s.hits);
    SceneObject* target = s.hits.empty() ? nullptr : s.hits.front().sceneObject;
    d.hit = s.hits.empty() ? nullptr : s.hits.front().graphic;

    HoverTo(t, target);
    if (wentDown) Press(t, target);
    DragStep(t);
    if (wentUp || (t.down && !held && !wentDown)) Release(t, target, canceled);
    if (leaves) HoverTo(t, nullptr);
}

Track* TouchTrack(int fingerId) {
    EventState& s = State();
    for (Track& t : s.touches)
        if (t.used && t.data.fingerId == fingerId) return &t;
    for (Track& t : s.touches)
        if (!t.used) {
            t = Track{};
            t.used = true;
            t.data.fingerId = fingerId;
            return &t;
        }
    return nullptr;
}

}  // namespace

EventSystem* EventSystem::FindActive() {
    for (EventSystem* e : FindAllActive<EventSystem>())
        if (e->enabled()) return e;
    return nullptr;
}

bool EventSystem::IsPointerOverUi(int fingerId) {
    ScreenPoint point;
    if (fingerId == 0) {
        point = Input::PointerPosition();
    } else {
        bool found = false;
        for (int i = 0; i < Input::TouchCount() && !found; ++i) {
            const Touch touch = Input::GetTouch(i);
            if (touch.fingerId == fingerId && touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) {
                point = touch.position;
                found = true;
            }
        }
        if (!found) return false;
    }
    std::vector<RaycastHit>& hits = State().hits;
    Raycaster::RaycastAll(point, hits);
    return !hits.empty();
}

void EventSystem::ProcessFrame() {
    EventState& s = State();
    UiDetail::LayoutAll();
    if (InputCapture::pointerCaptured()) {
        // An overlay has the pointer: presses under way end without a click.
        ResetPointers();
        return;
    }

    s.primary.used = true;
    s.primary.data.fingerId = 0;
    Step(s.primary, Input::PointerPosition(), Input::PointerWentDown(0), Input::PointerWentUp(0),
         Input::PointerHeld(0), false, false);

    for (Track& t : s.touches) t.seen = false;
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        if (touch.fingerId == 0) continue;  // the primary pointer, handled above
        Track* t = TouchTrack(touch.fingerId);
        if (!t) continue;
        t->seen = true;
        const bool ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        Step(*t, touch.position, touch.phase == TouchPhase::Began, ended, !ended,
             touch.phase == TouchPhase::Canceled, ended);
        if (ended) t->used = false;
    }
    // A finger that vanished without ending: its press ends unclicked.
    for (Track& t : s.touches)
        if (t.used && !t.seen) {
            Release(t, nullptr, true);
            HoverTo(t, nullptr);
            t.used = false;
        }
}

void EventSystem::ResetPointers() {
    EventState& s = State();
    s.primary = Track{};
    for (Track& t : s.touches) t = Track{};
}

void InstallUiSystem() {
    EventState& s = State();
    if (s.installed) return;
    s.installed = true;
    World::instance().AddSystem(FrameStage::BeforeHooks, [] { EventSystem::ProcessFrame(); });
}

}  // namespace Engine
