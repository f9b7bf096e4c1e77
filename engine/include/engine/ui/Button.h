#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Listener.h"

namespace Engine {

class FieldVisitor;

// A pressable UI control: the base that the UI canvas work extends with
// drawing, hit testing and pointer states. For now it holds the part that
// scripts rely on: the interactable switch and the click notification. The
// pointer event system calls Click() once a press is released over the button.
class Button : public Component {
    ENGINE_COMPONENT(Engine.Button)

    Button() : Component(false) {}

    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }

    // Invokes onClick, but only for a button that is interactable and enabled on
    // an active object; a listener's exception reaches the caller.
    void Click();

    ListenerList<> onClick;

    void BindFields(FieldVisitor& v) override;

private:
    bool _interactable = true;
};

// Registers the UI component types (Engine.Button, Engine.RichText) for content
// files. The program calls it once at start-up, beside RegisterBuiltInComponents.
void RegisterUiComponents();

}  // namespace Engine
