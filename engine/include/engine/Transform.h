#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

// Placement of a scene object relative to its parent. The hierarchy itself is
// kept by the scene objects; these accessors are the usual way to walk it.
// World placement is composed on demand: position = parent position + parent
// rotation * (parent scale * local position); rotations multiply; scales multiply.
class Transform : public Component {
public:
    Transform() : Component(false) {}

    Vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) { _localPosition = p; }
    Quat localRotation() const { return _localRotation; }
    void SetLocalRotation(Quat q) { _localRotation = q; _localEuler = q.ToEuler(); }
    Vec3 localEulerAngles() const { return _localEuler; }
    void SetLocalEulerAngles(Vec3 degrees) { _localEuler = degrees; _localRotation = Quat::FromEuler(degrees); }
    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) { _localScale = s; }

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::FromEuler(degrees)); }
    // World scale as the product of the scales up the hierarchy.
    Vec3 lossyScale() const;

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const;
    void SetParent(Transform* parent, bool keepWorldPlacement = true);
    size_t childCount() const;
    Transform* GetChild(size_t index) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* Find(std::string_view path) const;
    Transform* root() const;

    void BindFields(FieldVisitor&) override;
    const char* typeName() const override { return "Engine.Transform"; }

private:
    Vec3 _localPosition;
    Quat _localRotation;
    Vec3 _localEuler;
    Vec3 _localScale = Vec3::One();
};

}  // namespace Engine
