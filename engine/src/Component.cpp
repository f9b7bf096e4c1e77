/*
 * Links a component to its owner and to the WorldCore singleton, which runs its routines and its
 * enabling and disabling.
 */
#include "engine/Component.h"

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "WorldCore.h"

namespace Engine {

Component::~Component() = default;

Transform* Component::transform() const { return _owner ? _owner->transform() : nullptr; }

const char* Component::typeName() const { return "Engine.Component"; }

// During a build, before creation or under an inactive owner only the flag is stored. Otherwise it
// is set before WorldCore is called, so isActiveAndEnabled already reflects the change there.
void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    WorldCore& w = WorldCore::instance();
    if (w.isBuilding() || !_owner || !_owner->activeInHierarchy() || !_created) return;
    if (enabled) w.Enable(this);
    else w.Disable(this);
}

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyPending && _owner && _owner->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) { return WorldCore::instance().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { WorldCore::instance().StopRoutine(handle); }
void Component::StopAllRoutines() { WorldCore::instance().StopRoutinesOf(this); }

}  // namespace Engine
