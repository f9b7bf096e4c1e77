/*
 * Destroys or deactivates its object once a delay has passed since it was enabled. Enabling again
 * starts the count afresh, and disabling or destroying the component cancels it.
 */
#include "framework/ui/AutoDestructObject.h"

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "tween/DelayedCall.h"

namespace Korvel::Framework {

void AutoDestructObject::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_delay", _delay);
    v.Field("_deactiveOnly", _deactiveOnly);
}

void AutoDestructObject::OnEnabled() {
    _tween.Kill();
    Engine::Handle<AutoDestructObject> self(this);
    _tween = Tween::DelayedCall(
                 _delay,
                 [self] {
                     if (self) self->Destruct();
                 },
                 Tween::Clock::Real)
                 .StopWith(this);
}

void AutoDestructObject::OnDisabled() {
    _tween.Kill();
}

void AutoDestructObject::OnDestroying() {
    _tween.Kill();
}

// The event comes last, so listeners run when the object has already been deactivated or passed to
// Destroy.
void AutoDestructObject::Destruct() {
    if (_deactiveOnly) gameObjectCached()->SetActive(false);
    else Engine::Destroy(gameObjectCached());
    if (!eventDestruct.empty()) eventDestruct.Invoke();
}

}  // namespace Korvel::Framework
