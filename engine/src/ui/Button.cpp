#include "engine/ui/Button.h"

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/ui/RichText.h"

namespace Engine {

void Button::Click() {
    if (!_interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::BindFields(FieldVisitor& v) { v.Field("interactable", _interactable); }

void RegisterUiComponents() {
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<RichText>();
}

}  // namespace Engine
