/*
 * On creation, the component makes its own transform the popup root shared through UIPopupHelper.
 */
#include "framework/core/UIPopupRootSetter.h"

#include "framework/core/UIPopupHelper.h"

namespace Korvel::Framework {

void UIPopupRootSetter::OnCreated() {
    UIPopupHelper::SetPopupRoot(transform());
}

void RegisterPopupRootTypes() { Engine::ComponentRegistry::Register<UIPopupRootSetter>(); }

}  // namespace Korvel::Framework
