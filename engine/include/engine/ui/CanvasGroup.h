#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"

namespace Engine {

class SceneObject;

// Settings for a whole subtree of the canvas, on the object at its top:
//   alpha           multiplies the alpha of everything drawn in it; nested
//                   groups multiply (a subtree at 0 is not drawn at all)
//   interactable    off: nothing in the subtree starts a pointer interaction
//                   (no down, enter, click or drag reaches a handler there,
//                   buttons cannot be clicked) while the pointer still stops
//                   at it; a press already under way still gets its up and exit
//   blocksRaycasts  off: nothing in the subtree is hit, and the pointer goes
//                   through to what lies behind
// A group counts while it is enabled on an active object; a group switched off
// anywhere above switches its setting off for everything below.
//
// Authored fields: "alpha", "interactable", "blocksRaycasts".
class CanvasGroup : public Component {
    ENGINE_COMPONENT(Engine.CanvasGroup)

    CanvasGroup() : Component(false) {}

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The combined settings for an object: its own groups and its ancestors'.
    static float AlphaAt(const SceneObject* object);
    static bool InteractableAt(const SceneObject* object);
    static bool BlocksRaycastsAt(const SceneObject* object);

    void BindFields(FieldVisitor& v) override;
};

}  // namespace Engine
