#pragma once

#include "engine/Math.h"
#include "engine/ObjectTemplate.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/render/Bounds.h"

namespace Engine {
class RectTransform;
}

namespace Korvel::Framework {

// Operations on scene objects (see ArrayExtensions.h for how extensions are
// written). The `Create` family copies an object template or a live scene
// object through Engine::Instantiate; either kind can be the template `g`, and
// a null one throws std::invalid_argument. A template's "world placement" is
// its root placement, a live object's is where it stands in the scene.
class GameObjectExtensions {
public:
    // At the scene root with the template's world position and rotation.
    static Engine::SceneObject* Create(const Engine::ObjectTemplate* g);
    static Engine::SceneObject* Create(Engine::SceneObject* g);
    // Under `parent` (nullptr: the scene root) with the template's local placement.
    static Engine::SceneObject* Create(const Engine::ObjectTemplate* g, Engine::Transform* parent);
    static Engine::SceneObject* Create(Engine::SceneObject* g, Engine::Transform* parent);
    // Under `parent`; with `worldPositionStays` keeping the template's world
    // placement, otherwise its local placement.
    static Engine::SceneObject* Create(const Engine::ObjectTemplate* g, Engine::Transform* parent, bool worldPositionStays);
    static Engine::SceneObject* Create(Engine::SceneObject* g, Engine::Transform* parent, bool worldPositionStays);
    // At the scene root at the given world position and rotation.
    static Engine::SceneObject* Create(const Engine::ObjectTemplate* g, Engine::Vec3 position, Engine::Quat rotation);
    static Engine::SceneObject* Create(Engine::SceneObject* g, Engine::Vec3 position, Engine::Quat rotation);

    // At the root; with a `target`, at target position + template position and
    // target angles + template angles (world), otherwise as the template.
    static Engine::SceneObject* CreateRelative(const Engine::ObjectTemplate* g, Engine::Transform* target);
    static Engine::SceneObject* CreateRelative(Engine::SceneObject* g, Engine::Transform* target);
    // At the root at `position` + the template's world position, with its world angles.
    static Engine::SceneObject* CreateRelative(const Engine::ObjectTemplate* g, Engine::Vec3 position);
    static Engine::SceneObject* CreateRelative(Engine::SceneObject* g, Engine::Vec3 position);
    // Under `parent` with the template's local position and local scale.
    static Engine::SceneObject* CreateRelativeLocal(const Engine::ObjectTemplate* g, Engine::Transform* parent);
    static Engine::SceneObject* CreateRelativeLocal(Engine::SceneObject* g, Engine::Transform* parent);

    // Under the UI rectangle `parent` (nullptr: the scene root) with local
    // scale 1, local position 0, anchors (0, 0) to (1, 1) and both offsets 0,
    // so that the copy covers its parent and stretches with it. The copy must
    // be a UI rectangle itself; otherwise std::invalid_argument is thrown and
    // nothing is left behind.
    static Engine::SceneObject* CreateFitUI(const Engine::ObjectTemplate* prefab, Engine::RectTransform* parent);
    static Engine::SceneObject* CreateFitUI(Engine::SceneObject* prefab, Engine::RectTransform* parent);

    // Destroys (at the end of the frame) the first component T of `g`, if any.
    template <class T>
    static void RemoveComponent(Engine::SceneObject* g) {
        if (T* component = Require(g, "RemoveComponent")->template GetComponent<T>()) Engine::Destroy(component);
    }

    // Every child, from the last to the first: destroyed at the end of the
    // frame, destroyed at once, or set active or inactive.
    static void DestroyChildren(Engine::SceneObject* g);
    static void DestroyChildrenImmediate(Engine::SceneObject* g);
    static void SetActiveChildren(Engine::SceneObject* g, bool isActive);

    // The layer of `g` and of every descendant active in the hierarchy.
    static void SetLayerRecursively(Engine::SceneObject* g, int layerNumber);

    // The world box around every sprite renderer of `g` itself and of its
    // descendants active in the hierarchy (disabled renderers count too), in
    // hierarchy order. It starts from the box of the first renderer of `g`,
    // else from the first one found; with none it is the zero-size box at the
    // origin.
    static Engine::Bounds GetRendererBounds(Engine::SceneObject* g);

private:
    static Engine::SceneObject* Require(Engine::SceneObject* g, const char* operation);
};

}  // namespace Korvel::Framework
