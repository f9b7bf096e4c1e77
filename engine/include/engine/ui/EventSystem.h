#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"

namespace Engine {

// Pointer input for the UI. Once a frame, before the frame hooks, the primary
// pointer (the mouse, or the first touch; finger 0) and every further touch
// are raycast against the canvases (Raycaster::RaycastAll) and turned into
// pointer down, up, click, enter, exit and drag events for the handler
// components (PointerEvents.h), which is how buttons are clicked. Handlers in
// a canvas group that is not interactable start nothing; disabled components
// receive nothing. An exception from a handler is logged and delivery goes on.
//
// The work is done by an engine system that RegisterUiComponents (or the first
// canvas) installs, so UI input needs no scene object. This component is what
// content and scripts refer to ("the scene's event system"); its queries
// answer for the whole UI.
class EventSystem : public Component {
    ENGINE_COMPONENT(Engine.EventSystem)

    // Distance in screen pixels a pressed pointer moves before a drag begins.
    static constexpr float DRAG_THRESHOLD = 10;

    EventSystem() : Component(false) {}

    // The first event system enabled in the loaded scenes, or nullptr.
    static EventSystem* FindActive();

    // Whether the pointer with this finger id is over a raycast target of a
    // canvas now: finger 0 at the pointer's position, another finger while it
    // touches the screen. False for a finger that is not down.
    static bool IsPointerOverUi(int fingerId = 0);

    // Runs one frame of pointer processing. The engine system calls it; tests
    // that drive the world without the frame loop may too.
    static void ProcessFrame();
    // Forgets every tracked pointer without sending anything (tests, resets).
    static void ResetPointers();
};

// Installs the UI's frame system (layout, then pointer events) once.
void InstallUiSystem();

}  // namespace Engine
