/*
 * Opens the settings screen from a button, making it on the first click and reusing it after that.
 * The screen is not shown directly: the button posts EventSettings and the screen reacts. The
 * button owns the copy and removes it when it is disabled or destroyed.
 */
#include "game/shell/UIButtonSettings.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "framework/core/StaticBus.h"
#include "framework/core/UIPopupHelper.h"
#include "game/shell/EventSettings.h"
#include "game/shell/Pause.h"
#include "tween/DelayedCall.h"
#include "tween/Options.h"

using Korvel::Framework::StaticBus;

namespace Game {

namespace {
// The event carries no data; its arrival is the whole message.
void PostSettings() { StaticBus<EventSettings>::Post(nullptr); }
}  // namespace

void UIButtonSettings::Button_OnClick() {
    // An existing screen is past its first frame or about to be, so no second copy is made.
    if (_copy) {
        PostSettings();
        return;
    }
    const Engine::ObjectTemplate* screen = _screen.get();
    Engine::Transform* layer = Korvel::Framework::UIPopupHelper::popupRoot();
    if (!screen || !layer) {
        Engine::Log::Warning("settings button: no screen template or no popup layer; nothing opens");
        return;
    }
    Engine::SceneObject* copy = Engine::Instantiate(screen, layer->sceneObject());
    _copy = copy;
    if (Pause* pause = copy->GetComponentInChildren<Pause>(true)) pause->SetHomeTarget(_btnHome);
    // A new screen takes its first frame (which may hide it) before it hears
    // the event; a real-time wait of 0 runs right after that frame's hooks.
    _post.Kill();
    // StopWith ties the wait to this button, so the post does not outlive it.
    _post = Tween::DelayedCall(0, PostSettings, Tween::Clock::Real).StopWith(this);
}

void UIButtonSettings::OnDisabled() {
    DropScreen();
}

void UIButtonSettings::OnDestroying() {
    DropScreen();
}

void UIButtonSettings::DropScreen() {
    // A post still waiting would otherwise announce a screen that is being destroyed.
    _post.Kill();
    if (Engine::SceneObject* copy = _copy.get()) Engine::Destroy(copy);
    _copy.Reset();
}

void UIButtonSettings::BindFields(Engine::FieldVisitor& v) {
    UIButtonBase::BindFields(v);
    v.Field("_screen", _screen);
    v.Field("_btnHome", _btnHome);
}

}  // namespace Game
