#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Listener.h"
#include "engine/Object.h"
#include "engine/ObjectTemplate.h"
#include "engine/ui/UiEvent.h"
#include "framework/core/UIButtonBase.h"

namespace Korvel::Framework {

class UIPopupBehaviour;

// A button that opens a popup template; its operation "SpawnPopup" lets other
// authored events open it too. Authored field: "_popup" (a template).
class UIButtonOpenPopup : public UIButtonBase {
    ENGINE_COMPONENT(Korvel.Framework.UIButtonOpenPopup)

    // Opens `_popup`; nullptr when that is not possible.
    UIPopupBehaviour* SpawnPopup();
    Engine::ListenerList<UIPopupBehaviour*> eventSpawnPopup;
    void SetPopup(const Engine::ObjectTemplate* popupTemplate) { _popup = const_cast<Engine::ObjectTemplate*>(popupTemplate); }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void Button_OnClick() override;
    // A step after opening for derived buttons; nothing by default.
    virtual void HandleSpawnPopup(UIPopupBehaviour*) {}

private:
    Engine::Handle<Engine::ObjectTemplate> _popup;
};

// Raises "_onBack" when the back key (Escape, the phone's back button) goes
// down while this component is active and no popup is open, so each screen can
// say in content what back means there; an open popup takes the key itself.
// Authored field: "_onBack" (a UI event).
class UIBackKeyEvent : public Engine::Component {
    ENGINE_COMPONENT(Korvel.Framework.UIBackKeyEvent)

    Engine::UiEvent& onBack() { return _onBack; }
    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnFrame() override;

private:
    Engine::UiEvent _onBack;
    long _enabledFrame = -1;
};

// Registers the popup components, their transitions and operations.
void RegisterPopupTypes();

}  // namespace Korvel::Framework
