#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Listener.h"
#include "framework/core/MonoCached.h"
#include "tween/Handle.h"

namespace Korvel::Framework {

// Deactivates (with _deactiveOnly) or destroys its object _delay seconds of
// real time after each time it is enabled; disabling it first cancels that.
// Authored fields: "_delay" (seconds), "_deactiveOnly".
class AutoDestructObject : public MonoCached {
    ENGINE_COMPONENT(Korvel.Framework.AutoDestructObject)

    float _delay = 0;
    bool _deactiveOnly = false;

    // Raised after the object has been deactivated or destroyed.
    Engine::ListenerList<> eventDestruct;

    void Destruct();
    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroying() override;

private:
    Tween::Handle _tween;
};

}  // namespace Korvel::Framework
