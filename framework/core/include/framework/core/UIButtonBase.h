#pragma once

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "framework/core/MonoCached.h"

namespace Korvel::Framework {

// Base of the components that react to a UI button's click: the creation hook
// wires the button to Button_OnClick, which derived buttons override. A derived
// class that overrides the creation hook calls this one first.
class UIButtonBase : public MonoCached {
public:
    // The button on this object, else the first one on this object's active
    // descendants (depth first); nullptr when there is none.
    Engine::Button* button();

protected:
    UIButtonBase() = default;

    void OnCreated() override;
    virtual void Button_OnClick() {}

private:
    Engine::Handle<Engine::Button> _button;
};

}  // namespace Korvel::Framework
