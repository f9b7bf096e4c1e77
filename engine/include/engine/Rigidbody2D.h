#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Math.h"

namespace Engine {

class FieldVisitor;

// How AddForce changes a body's velocity.
enum class ForceMode2D {
    Force,    // pushes for one fixed step: velocity += force / mass * fixed step
    Impulse,  // a blow: velocity += force / mass
};

// A body that moves its object in the 2D world: each fixed step the object's
// world position moves by velocity x the fixed step (z is kept). There is no
// gravity, drag, rotation or collision; forces only change the velocity.
class Rigidbody2D : public Component {
    ENGINE_COMPONENT(Engine.Rigidbody2D)

    Rigidbody2D() : Component(true) {}

    Vec2 velocity;  // world units per second

    float mass() const { return _mass; }
    // Throws std::invalid_argument unless `mass` is a finite number above 0:
    // every force is divided by it.
    void SetMass(float mass);

    // The object's world position in the plane.
    Vec2 position() const;

    // Changes the velocity at once (see ForceMode2D).
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

    void BindFields(FieldVisitor& v) override;

protected:
    void OnFixedStep() override;

private:
    float _mass = 1;
};

// Content type name "Engine.Rigidbody2D".
void RegisterRigidbody2DComponents();

}  // namespace Engine
