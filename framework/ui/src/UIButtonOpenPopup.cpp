/*
 * Opens a popup from a button click and turns Escape into an event on screens with no popup. Both
 * halves rely on the popup stack: while it holds anything, Escape is left to UIPopupBehaviour.
 * RegisterPopupTypes registers the popup components and their named operations.
 */
#include "framework/ui/UIButtonOpenPopup.h"

#include "engine/FieldVisitor.h"
#include "engine/Time.h"
#include "engine/Input.h"
#include "engine/Key.h"
#include "engine/Operations.h"
#include "framework/core/UIPopupHelper.h"
#include "framework/ui/UIPopupBehaviour.h"
#include "framework/ui/UIPopupConfirm.h"
#include "framework/ui/UIPopupTransition.h"

namespace Korvel::Framework {

// Create gives null on failure, and that null still goes to the listeners, HandleSpawnPopup and
// the caller, so each must accept it.
UIPopupBehaviour* UIButtonOpenPopup::SpawnPopup() {
    UIPopupBehaviour* popup = UIPopupHelper::Create(_popup.get());
    eventSpawnPopup.Invoke(popup);
    HandleSpawnPopup(popup);
    return popup;
}

void UIButtonOpenPopup::Button_OnClick() { SpawnPopup(); }

void UIButtonOpenPopup::BindFields(Engine::FieldVisitor& v) { v.Field("_popup", _popup); }

void UIBackKeyEvent::OnEnabled() {
    _enabledFrame = Engine::Time::frameCount();
}

void UIBackKeyEvent::OnFrame() {
    // A closing popup counts until it is destroyed, so Escape cannot reach _onBack while its
    // closing animation plays.
    if (UIPopupBehaviour::popupCount() > 0) return;
    // The press that brought this screen up (the stage's back) is not a
    // second back on it: that would ask to quit at once.
    if (Engine::Time::frameCount() == _enabledFrame) return;
    if (Engine::Input::KeyWentDown(Engine::Key::Escape)) _onBack.Invoke();
}

void UIBackKeyEvent::BindFields(Engine::FieldVisitor& v) { v.Field("_onBack", _onBack); }

void RegisterPopupTypes() {
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<UIPopupBehaviour>();
    ComponentRegistry::Register<UIPopupConfirm>();
    ComponentRegistry::Register<UIPopupMessage>();
    ComponentRegistry::Register<UIPopupTransitionBackground>();
    ComponentRegistry::Register<UIPopupTransitionFade>();
    ComponentRegistry::Register<UIPopupTransitionMove>();
    ComponentRegistry::Register<UIPopupTransitionScale>();
    ComponentRegistry::Register<UIButtonOpenPopup>();
    ComponentRegistry::Register<UIBackKeyEvent>();
    // Close obeys _allowClose and ForceClose does not, yet both end in HandleClose, which ignores
    // them while the popup is still opening.
    Engine::Operations::Register<UIPopupBehaviour>("Close", &UIPopupBehaviour::Close);
    Engine::Operations::Register<UIPopupBehaviour>("ForceClose", &UIPopupBehaviour::ForceClose);
    Engine::Operations::Register<UIButtonOpenPopup>("SpawnPopup", &UIButtonOpenPopup::SpawnPopup);
}

}  // namespace Korvel::Framework
