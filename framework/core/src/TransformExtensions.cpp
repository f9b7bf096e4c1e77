/*
 * Changes single components of a transform's position, scale or rotation, and works on its
 * children. The setters pass a small lambda to one of the Edit helpers, which read the whole
 * vector, let the lambda change a copy and write it back through the transform's own setter. Child
 * operations either walk the hierarchy here or hand the transform's scene object to
 * GameObjectExtensions. No state is kept between calls.
 */
#include "framework/core/TransformExtensions.h"

#include <stdexcept>

#include "engine/SceneObject.h"
#include "framework/core/GameObjectExtensions.h"

namespace Korvel::Framework {

using Engine::Quat;
using Engine::Transform;
using Engine::Vec3;

namespace {

// Hands the pointer back so that the check can sit inside the expression that first uses the
// transform.
Transform* Require(Transform* t) {
    if (!t) throw std::invalid_argument("TransformExtensions: no transform");
    return t;
}

// The position is edited as a copy, so nothing changes on the transform until SetPosition runs,
// and then once, however many components the edit touched. Components the edit leaves alone are
// written back as they were read. If the edit throws, the transform keeps its old position.
template <class F>
void EditPosition(Transform* t, F&& edit) {
    Vec3 p = Require(t)->position();
    edit(p);
    t->SetPosition(p);
}

// Same pattern on the position relative to the parent, so a child set to local x 0 lines up with
// its parent's origin on that axis, wherever the parent is.
template <class F>
void EditLocalPosition(Transform* t, F&& edit) {
    Vec3 p = Require(t)->localPosition();
    edit(p);
    t->SetLocalPosition(p);
}

// Scale is edited in its local form only; the scales of the parents are not taken into account.
template <class F>
void EditScale(Transform* t, F&& edit) {
    Vec3 s = Require(t)->localScale();
    edit(s);
    t->SetLocalScale(s);
}

// All three angles are read and set together, because the transform takes them as one rotation; an
// edit of one angle still rewrites the other two.
template <class F>
void EditAngles(Transform* t, F&& edit) {
    Vec3 e = Require(t)->eulerAngles();
    edit(e);
    t->SetEulerAngles(e);
}

template <class F>
void EditLocalAngles(Transform* t, F&& edit) {
    Vec3 e = Require(t)->localEulerAngles();
    edit(e);
    t->SetLocalEulerAngles(e);
}

// Turns the object in place: only the rotation is written, not the position. The new turn is
// multiplied on the left of the present rotation, and as quaternion products do not commute,
// swapping the operands would give a different result once the object is already rotated.
void RotateAround(Transform* t, Vec3 axis, float angle) {
    Require(t)->SetRotation(Quat::AxisAngle(axis, angle) * t->rotation());
}

// Visits a parent before its children, depth first. `t` is used again after the action returns, so
// the action must leave it alive. The child count is read only then, so children that the action
// adds under `t` are visited too.
void Walk(Transform* t, const std::function<void(Transform*)>& action) {
    action(t);
    // By index: the action may add or remove children as it goes.
    for (size_t i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i), action);
}

}  // namespace

// Capturing by reference is fine throughout this family, because the helper runs the lambda before
// it returns and does not keep it.
void TransformExtensions::SetX(Transform* t, float x) { EditPosition(t, [&](Vec3& p) { p.x = x; }); }
void TransformExtensions::SetY(Transform* t, float y) { EditPosition(t, [&](Vec3& p) { p.y = y; }); }
void TransformExtensions::SetZ(Transform* t, float z) { EditPosition(t, [&](Vec3& p) { p.z = z; }); }
void TransformExtensions::SetXY(Transform* t, float x, float y) { EditPosition(t, [&](Vec3& p) { p.x = x; p.y = y; }); }
void TransformExtensions::SetXZ(Transform* t, float x, float z) { EditPosition(t, [&](Vec3& p) { p.x = x; p.z = z; }); }
void TransformExtensions::SetYZ(Transform* t, float y, float z) { EditPosition(t, [&](Vec3& p) { p.y = y; p.z = z; }); }
void TransformExtensions::SetXYZ(Transform* t, float x, float y, float z) { EditPosition(t, [&](Vec3& p) { p = {x, y, z}; }); }

void TransformExtensions::SetLocalX(Transform* t, float x) { EditLocalPosition(t, [&](Vec3& p) { p.x = x; }); }
void TransformExtensions::SetLocalY(Transform* t, float y) { EditLocalPosition(t, [&](Vec3& p) { p.y = y; }); }
void TransformExtensions::SetLocalZ(Transform* t, float z) { EditLocalPosition(t, [&](Vec3& p) { p.z = z; }); }
void TransformExtensions::SetLocalXY(Transform* t, float x, float y) {
    EditLocalPosition(t, [&](Vec3& p) { p.x = x; p.y = y; });
}
void TransformExtensions::SetLocalXZ(Transform* t, float x, float z) {
    EditLocalPosition(t, [&](Vec3& p) { p.x = x; p.z = z; });
}
void TransformExtensions::SetLocalYZ(Transform* t, float y, float z) {
    EditLocalPosition(t, [&](Vec3& p) { p.y = y; p.z = z; });
}
void TransformExtensions::SetLocalXYZ(Transform* t, float x, float y, float z) {
    EditLocalPosition(t, [&](Vec3& p) { p = {x, y, z}; });
}

// These add to the world position: from x 3, a call with 2 ends at 5, where SetX would end at 2.
void TransformExtensions::TranslateX(Transform* t, float x) { EditPosition(t, [&](Vec3& p) { p.x += x; }); }
void TransformExtensions::TranslateY(Transform* t, float y) { EditPosition(t, [&](Vec3& p) { p.y += y; }); }
void TransformExtensions::TranslateZ(Transform* t, float z) { EditPosition(t, [&](Vec3& p) { p.z += z; }); }
void TransformExtensions::TranslateXY(Transform* t, float x, float y) {
    EditPosition(t, [&](Vec3& p) { p.x += x; p.y += y; });
}
void TransformExtensions::TranslateXZ(Transform* t, float x, float z) {
    EditPosition(t, [&](Vec3& p) { p.x += x; p.z += z; });
}
void TransformExtensions::TranslateYZ(Transform* t, float y, float z) {
    EditPosition(t, [&](Vec3& p) { p.y += y; p.z += z; });
}
void TransformExtensions::TranslateXYZ(Transform* t, float x, float y, float z) {
    EditPosition(t, [&](Vec3& p) { p += Vec3{x, y, z}; });
}

// The offset is added to the local position, so it runs along the parent's axes, not along the
// object's own rotated ones.
void TransformExtensions::TranslateLocalX(Transform* t, float x) { EditLocalPosition(t, [&](Vec3& p) { p.x += x; }); }
void TransformExtensions::TranslateLocalY(Transform* t, float y) { EditLocalPosition(t, [&](Vec3& p) { p.y += y; }); }
void TransformExtensions::TranslateLocalZ(Transform* t, float z) { EditLocalPosition(t, [&](Vec3& p) { p.z += z; }); }
void TransformExtensions::TranslateLocalXY(Transform* t, float x, float y) {
    EditLocalPosition(t, [&](Vec3& p) { p.x += x; p.y += y; });
}
void TransformExtensions::TranslateLocalXZ(Transform* t, float x, float z) {
    EditLocalPosition(t, [&](Vec3& p) { p.x += x; p.z += z; });
}
void TransformExtensions::TranslateLocalYZ(Transform* t, float y, float z) {
    EditLocalPosition(t, [&](Vec3& p) { p.y += y; p.z += z; });
}
void TransformExtensions::TranslateLocalXYZ(Transform* t, float x, float y, float z) {
    EditLocalPosition(t, [&](Vec3& p) { p += Vec3{x, y, z}; });
}

void TransformExtensions::SetScaleX(Transform* t, float x) { EditScale(t, [&](Vec3& s) { s.x = x; }); }
void TransformExtensions::SetScaleY(Transform* t, float y) { EditScale(t, [&](Vec3& s) { s.y = y; }); }
void TransformExtensions::SetScaleZ(Transform* t, float z) { EditScale(t, [&](Vec3& s) { s.z = z; }); }
void TransformExtensions::SetScaleXY(Transform* t, float x, float y) { EditScale(t, [&](Vec3& s) { s.x = x; s.y = y; }); }
void TransformExtensions::SetScaleXZ(Transform* t, float x, float z) { EditScale(t, [&](Vec3& s) { s.x = x; s.z = z; }); }
void TransformExtensions::SetScaleYZ(Transform* t, float y, float z) { EditScale(t, [&](Vec3& s) { s.y = y; s.z = z; }); }
void TransformExtensions::SetScale(Transform* t, float x, float y, float z) { EditScale(t, [&](Vec3& s) { s = {x, y, z}; }); }
// Leaves z as it is, unlike the single-value SetScale, which sets all three axes.
void TransformExtensions::SetScaleXY(Transform* t, float xy) { SetScaleXY(t, xy, xy); }
void TransformExtensions::SetScale(Transform* t, float scale) { SetScale(t, scale, scale, scale); }

// Multiplies the present scale, so repeated calls build up: 2 scaled by 3 twice becomes 18. A
// factor of 0 cannot be undone by a later multiplication.
void TransformExtensions::ScaleByX(Transform* t, float x) { EditScale(t, [&](Vec3& s) { s.x *= x; }); }
void TransformExtensions::ScaleByY(Transform* t, float y) { EditScale(t, [&](Vec3& s) { s.y *= y; }); }
void TransformExtensions::ScaleByZ(Transform* t, float z) { EditScale(t, [&](Vec3& s) { s.z *= z; }); }
void TransformExtensions::ScaleByXY(Transform* t, float x, float y) { EditScale(t, [&](Vec3& s) { s.x *= x; s.y *= y; }); }
void TransformExtensions::ScaleByXZ(Transform* t, float x, float z) { EditScale(t, [&](Vec3& s) { s.x *= x; s.z *= z; }); }
void TransformExtensions::ScaleByYZ(Transform* t, float y, float z) { EditScale(t, [&](Vec3& s) { s.y *= y; s.z *= z; }); }
// Unlike the rest of the family this one sets the scale: callers use it to put a
// scale back, not to grow it.
void TransformExtensions::ScaleByXYZ(Transform* t, float x, float y, float z) {
    EditScale(t, [&](Vec3& s) { s = {x, y, z}; });
}
void TransformExtensions::ScaleByXY(Transform* t, float r) { ScaleByXY(t, r, r); }
void TransformExtensions::ScaleByXZ(Transform* t, float r) { ScaleByXZ(t, r, r); }
void TransformExtensions::ScaleByYZ(Transform* t, float r) { ScaleByYZ(t, r, r); }
// Goes through the three-value form and so assigns too: with r = 2 a scale of 3 becomes 2, not 6.
void TransformExtensions::ScaleByXYZ(Transform* t, float r) { ScaleByXYZ(t, r, r, r); }

// Adds a turn to the present rotation, while SetRotationX and its siblings below replace one Euler
// angle.
void TransformExtensions::RotateAroundX(Transform* t, float angle) { RotateAround(t, {1, 0, 0}, angle); }
void TransformExtensions::RotateAroundY(Transform* t, float angle) { RotateAround(t, {0, 1, 0}, angle); }
void TransformExtensions::RotateAroundZ(Transform* t, float angle) { RotateAround(t, {0, 0, 1}, angle); }

void TransformExtensions::SetRotationX(Transform* t, float angle) { EditAngles(t, [&](Vec3& e) { e.x = angle; }); }
void TransformExtensions::SetRotationY(Transform* t, float angle) { EditAngles(t, [&](Vec3& e) { e.y = angle; }); }
void TransformExtensions::SetRotationZ(Transform* t, float angle) { EditAngles(t, [&](Vec3& e) { e.z = angle; }); }
void TransformExtensions::SetLocalRotationX(Transform* t, float angle) { EditLocalAngles(t, [&](Vec3& e) { e.x = angle; }); }
void TransformExtensions::SetLocalRotationY(Transform* t, float angle) { EditLocalAngles(t, [&](Vec3& e) { e.y = angle; }); }
void TransformExtensions::SetLocalRotationZ(Transform* t, float angle) { EditLocalAngles(t, [&](Vec3& e) { e.z = angle; }); }

// Returns a snapshot: later changes to the hierarchy do not alter the list, so it suits loops that
// move children. The pointers do not own the children and give no sign when one has been
// destroyed. Without children the list is empty.
std::vector<Transform*> TransformExtensions::GetChildren(Transform* t) {
    Require(t);
    std::vector<Transform*> children;
    children.reserve(t->childCount());
    for (size_t i = 0; i < t->childCount(); ++i) children.push_back(t->GetChild(i));
    return children;
}

// Supplies only the sort key, the name of the child's scene object; the reordering itself is done
// by Sort.
void TransformExtensions::SortAlphabetically(Transform* t) {
    Sort(t, [](Transform* child) { return child->sceneObject()->name(); });
}

// Require comes before sceneObject(), so a null transform throws here instead of being
// dereferenced.
void TransformExtensions::DestroyChildren(Transform* t) { GameObjectExtensions::DestroyChildren(Require(t)->sceneObject()); }
void TransformExtensions::DestroyChildrenImmediate(Transform* t) {
    GameObjectExtensions::DestroyChildrenImmediate(Require(t)->sceneObject());
}
void TransformExtensions::SetActiveChildren(Transform* target, bool isActive) {
    GameObjectExtensions::SetActiveChildren(Require(target)->sceneObject(), isActive);
}

// The target itself is visited first, then everything below it.
void TransformExtensions::RecursiveAction(Transform* target, const std::function<void(Transform*)>& action) {
    // Checked once before the walk, so an empty function is reported by name instead of failing as
    // std::bad_function_call at the first visit.
    if (!action) throw std::invalid_argument("TransformExtensions::RecursiveAction: no action");
    Walk(Require(target), action);
}

}  // namespace Korvel::Framework
