/*
 * Copies templates or live scene objects into the scene, and works on an object's children:
 * destroying them, switching them, setting layers and measuring renderers. Each creation function
 * passes its source to Engine::Instantiate and, where a placement is asked for, hands the copy to
 * Placed, MovedBy or FittedUI, which adjust and return it. The operations on existing objects
 * begin with Require, which throws on a null object.
 */
#include "framework/core/GameObjectExtensions.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"

namespace Korvel::Framework {

using Engine::ObjectTemplate;
using Engine::Quat;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vec3;

namespace {

SceneObject* ParentObject(Transform* parent) { return parent ? parent->sceneObject() : nullptr; }

// Overwrites the placement the copy got from its original; its scale is left alone.
SceneObject* Placed(SceneObject* copy, Vec3 position, Quat rotation) {
    copy->transform()->SetPosition(position);
    copy->transform()->SetRotation(rotation);
    return copy;
}

// The copy already stands where the template's world placement puts it.
SceneObject* MovedBy(SceneObject* copy, Transform* target) {
    if (!target) return copy;
    Transform* t = copy->transform();
    // Positions and Euler angles are added axis by axis, so the target's rotation and scale do not
    // turn or stretch the offset: a target at (10, 0, 0) and a copy at (1, 2, 0) give (11, 2, 0),
    // and 30 plus 15 degrees about one axis give 45.
    t->SetPosition(target->position() + t->position());
    t->SetEulerAngles(target->eulerAngles() + t->eulerAngles());
    return copy;
}

SceneObject* MovedBy(SceneObject* copy, Vec3 offset) {
    Transform* t = copy->transform();
    t->SetPosition(offset + t->position());
    return copy;
}

// Stretches a fresh copy over its parent; a copy that is no UI rectangle is
// taken out again at once rather than left half-placed in the scene.
SceneObject* FittedUI(SceneObject* copy) {
    Engine::RectTransform* r = Engine::RectTransform::Of(copy);
    if (!r) {
        Engine::DestroyImmediate(copy);
        throw std::invalid_argument("GameObjectExtensions::CreateFitUI: the template is not a UI rectangle");
    }
    r->SetLocalScale({1, 1, 1});
    r->SetLocalPosition({0, 0, 0});
    // Anchors on the parent's opposite corners with both offsets at zero put the copy's edges on
    // the parent's edges. Without the zeroed offsets the template's own margins would remain.
    r->SetAnchors({0, 0}, {1, 1});
    r->SetOffsetMin({0, 0});
    r->SetOffsetMax({0, 0});
    return copy;
}

}  // namespace

SceneObject* GameObjectExtensions::Create(const ObjectTemplate* g) { return Engine::Instantiate(g); }
SceneObject* GameObjectExtensions::Create(SceneObject* g) { return Engine::Instantiate(g); }

SceneObject* GameObjectExtensions::Create(const ObjectTemplate* g, Transform* parent) {
    return Engine::Instantiate(g, ParentObject(parent), false);
}
SceneObject* GameObjectExtensions::Create(SceneObject* g, Transform* parent) {
    return Engine::Instantiate(g, ParentObject(parent), false);
}

SceneObject* GameObjectExtensions::Create(const ObjectTemplate* g, Transform* parent, bool worldPositionStays) {
    return Engine::Instantiate(g, ParentObject(parent), worldPositionStays);
}
SceneObject* GameObjectExtensions::Create(SceneObject* g, Transform* parent, bool worldPositionStays) {
    return Engine::Instantiate(g, ParentObject(parent), worldPositionStays);
}

SceneObject* GameObjectExtensions::Create(const ObjectTemplate* g, Vec3 position, Quat rotation) {
    return Placed(Engine::Instantiate(g), position, rotation);
}
SceneObject* GameObjectExtensions::Create(SceneObject* g, Vec3 position, Quat rotation) {
    return Placed(Engine::Instantiate(g), position, rotation);
}

SceneObject* GameObjectExtensions::CreateRelative(const ObjectTemplate* g, Transform* target) {
    return MovedBy(Engine::Instantiate(g), target);
}
SceneObject* GameObjectExtensions::CreateRelative(SceneObject* g, Transform* target) {
    return MovedBy(Engine::Instantiate(g), target);
}

SceneObject* GameObjectExtensions::CreateRelative(const ObjectTemplate* g, Vec3 position) {
    return MovedBy(Engine::Instantiate(g), position);
}
SceneObject* GameObjectExtensions::CreateRelative(SceneObject* g, Vec3 position) {
    return MovedBy(Engine::Instantiate(g), position);
}

// A copy under a parent already takes the template's local placement, scale included.
SceneObject* GameObjectExtensions::CreateRelativeLocal(const ObjectTemplate* g, Transform* parent) {
    return Engine::Instantiate(g, ParentObject(parent), false);
}
SceneObject* GameObjectExtensions::CreateRelativeLocal(SceneObject* g, Transform* parent) {
    return Engine::Instantiate(g, ParentObject(parent), false);
}

SceneObject* GameObjectExtensions::CreateFitUI(const ObjectTemplate* prefab, Engine::RectTransform* parent) {
    // A template is only tested on its copy: FittedUI destroys the copy and throws if it has no
    // RectTransform.
    return FittedUI(Engine::Instantiate(prefab, ParentObject(parent), false));
}
SceneObject* GameObjectExtensions::CreateFitUI(SceneObject* prefab, Engine::RectTransform* parent) {
    // A live original can be checked before anything is copied.
    if (prefab && !Engine::RectTransform::Of(prefab))
        throw std::invalid_argument("GameObjectExtensions::CreateFitUI: the original is not a UI rectangle");
    return FittedUI(Engine::Instantiate(prefab, ParentObject(parent), false));
}

void GameObjectExtensions::DestroyChildren(SceneObject* g) {
    Require(g, "DestroyChildren");
    // Counting down keeps the indexes still to come valid whether or not Destroy takes the child
    // out of the list at once; counting up could skip children. The test i-- > 0 ends after index
    // 0 without using a wrapped i.
    for (size_t i = g->childCount(); i-- > 0;) Engine::Destroy(g->GetChild(i));
}

void GameObjectExtensions::DestroyChildrenImmediate(SceneObject* g) {
    Require(g, "DestroyChildrenImmediate");
    // A destruction hook may itself remove siblings: re-read the count each time.
    for (size_t i = g->childCount(); i-- > 0;) {
        // With five children, if destroying child 4 also removes two others, two are left: indexes
        // 3 and 2 are skipped here, and 1 and 0 are still destroyed.
        if (i >= g->childCount()) continue;
        Engine::DestroyImmediate(g->GetChild(i));
    }
}

void GameObjectExtensions::SetActiveChildren(SceneObject* g, bool isActive) {
    Require(g, "SetActiveChildren");
    for (size_t i = g->childCount(); i-- > 0;) {
        if (i >= g->childCount()) continue;
        g->GetChild(i)->SetActive(isActive);
    }
}

namespace {
void SetLayerOfActive(SceneObject* o, int layer) {
    for (size_t i = 0; i < o->childCount(); ++i) {
        SceneObject* child = o->GetChild(i);
        // An inactive child keeps its layer, and so does everything below it, because the
        // recursion is skipped as well.
        if (!child->activeInHierarchy()) continue;
        child->SetLayer(layer);
        SetLayerOfActive(child, layer);
    }
}
}  // namespace

void GameObjectExtensions::SetLayerRecursively(SceneObject* g, int layerNumber) {
    Require(g, "SetLayerRecursively");
    // The object itself gets the layer even when inactive; the active test applies only to what
    // lies below it.
    g->SetLayer(layerNumber);
    SetLayerOfActive(g, layerNumber);
}

Engine::Bounds GameObjectExtensions::GetRendererBounds(SceneObject* g) {
    Require(g, "GetRendererBounds");
    // The renderers of `g` itself count whether or not it is active; below it
    // only the active branches do.
    std::vector<Engine::SpriteRenderer*> renderers;
    g->GetComponents(renderers);
    for (size_t i = 0; i < g->childCount(); ++i) g->GetChild(i)->GetComponentsInChildren(renderers, false);
    // Calling front() on an empty list would be undefined, so an object without renderers gives a
    // default Bounds.
    if (renderers.empty()) return {};

    // The first of the list is `g`'s own renderer when it has one, else the first found.
    Engine::Bounds bounds = renderers.front()->bounds();
    for (size_t i = 1; i < renderers.size(); ++i) {
        const Engine::Bounds b = renderers[i]->bounds();
        // Taking in both corners of a box takes in the whole box, so the result is the
        // axis-aligned union of the renderers' boxes.
        bounds.Encapsulate(b.min);
        bounds.Encapsulate(b.max);
    }
    return bounds;
}

SceneObject* GameObjectExtensions::Require(SceneObject* g, const char* operation) {
    if (!g) throw std::invalid_argument(std::string("GameObjectExtensions::") + operation + ": no scene object");
    return g;
}

}  // namespace Korvel::Framework
