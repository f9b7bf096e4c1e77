/*
 * Converts between local and world placement by walking up the scene object's parents on each
 * call. Only local values are read here and no world value is cached, so moving a parent shows in
 * its children at once. Hierarchy calls are handed to the owning SceneObject, which must exist for
 * them; the placement functions treat a missing one as having no parent.
 */
#include "engine/Transform.h"

#include "engine/SceneObject.h"

namespace Engine {

namespace {
const Transform* ParentTransform(const Transform* t) {
    SceneObject* o = t->sceneObject();
    return o && o->parent() ? o->parent()->transform() : nullptr;
}
}  // namespace

Vec3 Transform::position() const {
    const Transform* p = ParentTransform(this);
    return p ? p->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vec3 world) {
    const Transform* p = ParentTransform(this);
    _localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    const Transform* p = ParentTransform(this);
    return p ? p->rotation() * _localRotation : _localRotation;
}

// Cancels the parent's rotation on the left, so that parent rotation times the new local one gives
// world again.
void Transform::SetRotation(Quat world) {
    const Transform* p = ParentTransform(this);
    SetLocalRotation(p ? p->rotation().Inverse() * world : world);
}

Vec3 Transform::lossyScale() const {
    const Transform* p = ParentTransform(this);
    return p ? p->lossyScale().Scaled(_localScale) : _localScale;
}

// Scale, then rotate, then move, and on to the parent. InverseTransformPoint undoes this in
// reverse order: with position x = 10, scale 2 and no rotation, local 3 becomes 16, and (16 - 10)
// / 2 is 3 again.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 inParent = _localPosition + _localRotation.Rotate(local.Scaled(_localScale));
    const Transform* p = ParentTransform(this);
    return p ? p->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Transform* p = ParentTransform(this);
    Vec3 inParent = p ? p->InverseTransformPoint(world) : world;
    return _localRotation.Inverse().Rotate(inParent - _localPosition).DividedBy(_localScale);
}

Transform* Transform::parent() const {
    SceneObject* o = sceneObject();
    return o && o->parent() ? o->parent()->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPlacement) {
    sceneObject()->SetParent(parent ? parent->sceneObject() : nullptr, keepWorldPlacement);
}

size_t Transform::childCount() const { return sceneObject()->childCount(); }
Transform* Transform::GetChild(size_t index) const { return sceneObject()->GetChild(index)->transform(); }
size_t Transform::GetSiblingIndex() const { return sceneObject()->GetSiblingIndex(); }
void Transform::SetSiblingIndex(size_t index) { sceneObject()->SetSiblingIndex(index); }
void Transform::SetAsLastSibling() { sceneObject()->SetSiblingIndex(SIZE_MAX); }

Transform* Transform::Find(std::string_view path) const {
    SceneObject* found = sceneObject()->FindChild(path);
    return found ? found->transform() : nullptr;
}

Transform* Transform::root() const {
    SceneObject* o = sceneObject();
    while (o->parent()) o = o->parent();
    return o->transform();
}

}  // namespace Engine
