#pragma once

#include "engine/Object.h"
#include "engine/Subscription.h"
#include "engine/ui/Button.h"
#include "framework/core/MonoCached.h"

namespace Korvel::Framework {

// Base of the components that react to a UI button's click: the creation hook
// wires the button to Button_OnClick, which derived buttons override. The
// creation hook is sealed; derived buttons add their own step in
// OnButtonCreated, which runs after the wiring.
class UIButtonBase : public MonoCached {
public:
    // The button on this object, else the first one on this object's active
    // descendants (depth first); nullptr when there is none.
    Engine::Button* button();

protected:
    UIButtonBase() = default;

    void OnCreated() final;
    virtual void OnButtonCreated() {}
    virtual void Button_OnClick() {}

private:
    Engine::Handle<Engine::Button> _button;
    Engine::Subscription _click;
};

}  // namespace Korvel::Framework
