/*
 * Turns its object about the y axis at DEGREES_PER_SECOND, accumulating in `angle`, which starts
 * from the transform's own angles.
 */
#include "game/Rotate.h"

#include "engine/Time.h"
#include "engine/Transform.h"

void Rotate::OnFirstFrame() { angle = transform()->eulerAngles(); }

void Rotate::OnFrame() {
    angle.y += Engine::Time::deltaTime() * DEGREES_PER_SECOND;
    transform()->SetEulerAngles(angle);
}

void Rotate::BindFields(Engine::FieldVisitor& v) { v.Field("angle", angle); }
