/*
 * Builds and rearranges the tree of scene objects. An object is owned by its parent's child list
 * or, without a parent, by the root list of its scene; `_parent` is only a pointer back.
 * Reparenting and reordering therefore move a unique_ptr between or within these lists, and
 * pointers to the object stay good. WorldCore holds the root lists and is told when the active
 * state or the components change.
 */
#include "engine/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Transform.h"
#include "engine/World.h"
#include "WorldCore.h"

namespace Engine {

SceneObject::SceneObject(std::string name, int sceneHandle) : _sceneHandle(sceneHandle) {
    SetName(std::move(name));
    auto t = std::make_unique<Transform>();
    t->_owner = this;
    _transform = t.get();
    // The transform takes slot 0, which ReplaceTransform relies on. It is added directly and not
    // through Attach, so OnAttached is not called for it.
    _components.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children first, then our own components, so nothing outlives its parent.
    _children.clear();
    _components.clear();
}

SceneObject* SceneObject::Create(std::string name) {
    WorldCore& w = WorldCore::instance();
    auto& scene = w.ActiveSceneData();
    std::unique_ptr<SceneObject> o(new SceneObject(std::move(name), scene.handle));
    SceneObject* raw = o.get();
    raw->_activeInHierarchy = true;
    scene.roots.push_back(std::move(o));
    return raw;
}

// The child starts with its parent's scene and active state. The returned pointer does not own the
// object.
SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    if (!parent) return Create(std::move(name));
    std::unique_ptr<SceneObject> o(new SceneObject(std::move(name), parent->_sceneHandle));
    SceneObject* raw = o.get();
    raw->_parent = parent;
    raw->_activeInHierarchy = parent->_activeInHierarchy;
    parent->_children.push_back(std::move(o));
    return raw;
}

Scene SceneObject::scene() const { return Scene(_sceneHandle); }

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    // Only the object's own flag is set here; whether it is active in the hierarchy also depends
    // on its ancestors, so the world works that out.
    WorldCore::instance().RefreshActive(this);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    if (!component) return;
    if (_destroyPending) throw std::logic_error("cannot add a component to an object being destroyed: " + name());
    Component* raw = component.get();
    raw->_owner = this;
    _components.push_back(std::move(component));
    // Called last, when the component already has its owner and is in the list, so code run from
    // here can reach the object.
    WorldCore::instance().OnAttached(raw);
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> transform) {
    if (!transform) return;
    if (_components.size() != 1) throw std::logic_error("the transform can only be replaced before other components are added");
    Transform* old = _transform;
    transform->SetLocalPosition(old->localPosition());
    transform->SetLocalRotation(old->localRotation());
    transform->SetLocalScale(old->localScale());
    transform->_owner = this;
    _transform = transform.get();
    // This frees the old transform, so its local values had to be copied first and `old` must not
    // be used afterwards.
    _components[0] = std::move(transform);
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList() const {
    if (_parent) return _parent->_children;
    return WorldCore::instance().RootsOf(_sceneHandle);
}

// Empty parts are skipped, so "a//b/" means "a/b", and an empty path gives the object itself. Only
// the first child with a matching name is followed: if two are called "a" and just the second has
// a "b", "a/b" gives nullptr.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (auto& c : at->_children)
            if (c->name() == part) { next = c.get(); break; }
        at = next;
    }
    return const_cast<SceneObject*>(at);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
    if (parent == _parent) return;
    // The walk starts at the new parent itself, so making an object its own parent is refused too.
    // It runs before anything changes, and a throw leaves the tree as it was.
    for (SceneObject* p = parent; p; p = p->_parent)
        if (p == this) throw std::invalid_argument("cannot make '" + name() + "' a child of its own descendant");

    // Read before detaching, because world values depend on the old parent.
    Vec3 worldPos = _transform->position();
    Quat worldRot = _transform->rotation();
    Vec3 worldScale = _transform->lossyScale();

    WorldCore& w = WorldCore::instance();
    std::unique_ptr<SceneObject> owned;
    w.DetachFromParent(this, owned);
    _parent = parent;
    if (parent) {
        // Descendants store the scene handle as well, so the whole subtree must take over the new
        // one.
        auto setScene = [&](auto&& self, SceneObject* o) -> void {
            o->_sceneHandle = parent->_sceneHandle;
            for (auto& c : o->_children) self(self, c.get());
        };
        setScene(setScene, this);
        parent->_children.push_back(std::move(owned));
    } else {
        // Without a parent the object becomes the last root of the scene it is already in.
        w.RootsOf(_sceneHandle).push_back(std::move(owned));
    }
    if (keepWorldPlacement) {
        _transform->SetPosition(worldPos);
        _transform->SetRotation(worldRot);
        Vec3 parentScale = parent ? parent->_transform->lossyScale() : Vec3::One();
        // Scale is stored relative to the parent: a world scale of 6 under a parent scaled by 2
        // becomes a local 3.
        _transform->SetLocalScale(worldScale.DividedBy(parentScale));
    }
    w.RefreshActive(this);
}

size_t SceneObject::GetSiblingIndex() const {
    auto& list = SiblingList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

// `index` is the final position, and a larger one is cut to the last. As the object is taken out
// first, moving A to 2 in A, B, C, D gives B, C, A, D.
void SceneObject::SetSiblingIndex(size_t index) {
    auto& list = SiblingList();
    size_t from = GetSiblingIndex();
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    auto owned = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

// Starts with the root's own name, as in "ui/menu/title". FindChild called on that root expects
// "menu/title".
std::string SceneObject::path() const {
    std::string p = name();
    for (const SceneObject* o = _parent; o; o = o->_parent) p = o->name() + "/" + p;
    return p;
}

}  // namespace Engine
