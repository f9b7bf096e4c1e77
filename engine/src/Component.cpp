#include "engine/Component.h"

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace Engine {

Component::~Component() = default;

Transform* Component::transform() const { return _owner ? _owner->transform() : nullptr; }

const char* Component::typeName() const { return "Engine.Component"; }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    World& w = World::instance();
    if (w.isBuilding() || !_owner || !_owner->activeInHierarchy() || !_created) return;
    if (enabled) w.Enable(this);
    else w.Disable(this);
}

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyPending && _owner && _owner->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) { return World::instance().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { World::instance().StopRoutine(handle); }
void Component::StopAllRoutines() { World::instance().StopRoutinesOf(this); }

}  // namespace Engine
