#include "engine/Transform.h"

// Placeholder until the content loader binds placement fields.
void Engine::Transform::BindFields(FieldVisitor&) {}
