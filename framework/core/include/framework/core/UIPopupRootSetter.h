#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"

namespace Korvel::Framework {

// Marks its object's transform as the popup layer (UIPopupHelper::popupRoot)
// as soon as it is created; the latest one created wins.
class UIPopupRootSetter : public Engine::Component {
    ENGINE_COMPONENT(Korvel.Framework.UIPopupRootSetter)

protected:
    void OnCreated() override;
};

// Registers the popup layer's content types (UIPopupRootSetter).
void RegisterPopupRootTypes();

}  // namespace Korvel::Framework
