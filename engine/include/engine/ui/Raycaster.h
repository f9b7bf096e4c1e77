#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Input.h"

namespace Engine {

class Canvas;
class SceneObject;
class UiGraphic;

// One element under a screen point.
struct RaycastHit {
    UiGraphic* graphic = nullptr;
    SceneObject* sceneObject = nullptr;
    // The root canvas it belongs to.
    Canvas* canvas = nullptr;
};

// Finds what lies under a screen point on the canvas: every graphic that is
// a raycast target, enabled on an active object, whose rectangle (turned and
// scaled as it is) contains the point, inside every RectClip above it and
// in no canvas group that lets raycasts through. Results come topmost first:
// the reverse of drawing order, so later siblings and children before what
// they cover, and canvases of higher sorting order before lower ones. The
// pointers are good until objects are destroyed; the layout is brought up to
// date first.
//
// Put one on a canvas object to raycast that canvas (the drag of the tray
// does); RaycastAll covers every root canvas, as the event system does.
class Raycaster : public Component {
    ENGINE_COMPONENT(Engine.Raycaster)

    Raycaster() : Component(false) {}

    // `results` is cleared first. Nothing without a canvas on this object or above.
    void Raycast(ScreenPoint point, std::vector<RaycastHit>& results) const;
    static void RaycastAll(ScreenPoint point, std::vector<RaycastHit>& results);
};

}  // namespace Engine
