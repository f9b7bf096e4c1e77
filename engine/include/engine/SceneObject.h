#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace Engine {

class Transform;

// A thing in a scene: a name, a layer, an active flag, a transform, components
// and child objects in sibling order. Owned by its parent or its scene.
class SceneObject final : public Object {
public:
    // A new active object at the root of the active scene.
    static SceneObject* Create(std::string name = "Object");
    // A new object under `parent` (local placement reset to identity).
    static SceneObject* Create(std::string name, SceneObject* parent);
    ~SceneObject() override;

    Transform* transform() const { return _transform; }
    Scene scene() const;

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    // SetActive(true) and SetActive(false), for authored UI events.
    void Activate() { SetActive(true); }
    void Deactivate() { SetActive(false); }
    bool isDestroyPending() const { return _destroyPending; }

    int layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    // Components in the order they were added; the transform is the first.
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Takes a component made elsewhere (the content loader makes them by type name).
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    // The first component of type T (or derived) on this object, or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyPending) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyPending) out.push_back(t);
    }
    // This object first, then its parents upward.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->_parent)
            if (includeInactive || o->_activeInHierarchy)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // This object first, then its descendants depth first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& child : _children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        GetComponents<T>(out);
        for (auto& child : _children) child->GetComponentsInChildren<T>(out, includeInactive);
    }

    // Hierarchy.
    SceneObject* parent() const { return _parent; }
    size_t childCount() const { return _children.size(); }
    SceneObject* GetChild(size_t index) const { return _children.at(index).get(); }
    // A descendant by a '/'-separated path of names, or nullptr.
    SceneObject* FindChild(std::string_view path) const;
    // Moves this object under `parent` (nullptr: the root of its scene). With
    // `keepWorldPlacement` the world position, rotation and scale stay as they were.
    void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    // The path from the scene root, e.g. "Canvas/Panel/Button".
    std::string path() const;

    // Replaces the default transform by a specialised one (the UI uses a
    // rectangle transform). Only before other components are added.
    void ReplaceTransform(std::unique_ptr<Transform> transform);

private:
    friend class WorldCore;
    friend class Transform;
    SceneObject(std::string name, int sceneHandle);
    void Attach(std::unique_ptr<Component> component);
    std::vector<std::unique_ptr<SceneObject>>& SiblingList() const;

    Transform* _transform = nullptr;
    SceneObject* _parent = nullptr;
    int _sceneHandle = 0;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;  // set once the object is placed
    bool _destroyPending = false;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<SceneObject>> _children;
};

}  // namespace Engine
