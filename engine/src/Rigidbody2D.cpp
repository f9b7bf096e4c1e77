/*
 * Moves an object at a constant velocity between changes, one fixed step at a time. AddForce
 * alters the velocity, and OnFixedStep turns it into a new transform position. SetMass and
 * BindFields both pass a new mass through CheckMass, because AddForce divides by it.
 */
#include "engine/Rigidbody2D.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/FieldVisitor.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Engine {

namespace {
std::string Text(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

void CheckMass(float mass) {
    // Written as !(mass > 0) so that NaN is refused too; mass <= 0 is false for NaN.
    if (!(mass > 0) || !std::isfinite(mass))
        throw std::invalid_argument("mass must be a finite number above 0, got " + Text(mass));
}

}  // namespace

void Rigidbody2D::SetMass(float mass) {
    CheckMass(mass);
    _mass = mass;
}

Vec2 Rigidbody2D::position() const { return transform()->position().xy(); }

// With mass 2, force 10 and a step of 0.02, Force adds 10 / 2 * 0.02 = 0.1 to the velocity;
// another mode adds the full 5 at once.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    Vec2 change = force * (1 / _mass);
    if (mode == ForceMode2D::Force) change = change * Time::fixedDeltaTime();
    velocity = velocity + change;
}

void Rigidbody2D::OnFixedStep() {
    Transform* t = transform();
    const float step = Time::fixedDeltaTime();
    t->SetPosition(t->position() + Vec3{velocity.x * step, velocity.y * step, 0});
}

void Rigidbody2D::BindFields(FieldVisitor& v) {
    // Read into a copy, so a refused value leaves the old mass in place.
    float mass = _mass;
    v.Field("mass", mass);
    try {
        CheckMass(mass);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("fields.mass: ") + e.what());
    }
    _mass = mass;
    v.Field("velocity", velocity);
}

void RegisterRigidbody2DComponents() { ComponentRegistry::Register<Rigidbody2D>(); }

}  // namespace Engine
