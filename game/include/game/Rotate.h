#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Math.h"

// A constant spin about the vertical axis, in game time: it stands still while
// the time scale is 0.
class Rotate : public Engine::Component {
    ENGINE_COMPONENT(Rotate)

public:
    static constexpr float DEGREES_PER_SECOND = 100;

    // Euler angles in degrees; taken from the transform on the first frame.
    Engine::Vec3 angle;

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};
