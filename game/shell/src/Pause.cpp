/*
 * Opens the pause screen on the settings event and freezes the game while it is up. Creation
 * subscribes to the event, and the first frame connects whichever buttons are assigned. Both ways
 * out, resume and home, go through Close, which restarts time and destroys the screen, so each
 * opening needs a new copy.
 */
#include "game/shell/Pause.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "framework/core/StaticBus.h"
#include "game/shell/ScreenPopIn.h"

using Korvel::Framework::StaticBus;

namespace Game {

void Pause::OnCreated() {
    _onSettings = StaticBus<EventSettings>::Listen(this, &Pause::StaticBus_Settings);
}

void Pause::OnFirstFrame() {
    if (_btnHome) _homeClick = _btnHome->onClick.Listen(this, &Pause::BtnHome_Onclick);
    if (_btnResume) _resumeClick = _btnResume->onClick.Listen(this, &Pause::BtnResume_Onclick);
    if (_btnClose) _closeClick = _btnClose->onClick.Listen(this, &Pause::BtnResume_Onclick);
}

void Pause::OnDestroying() {
    _tweenShow.Kill();
    // A screen removed some other way (its opener went away, the scene
    // ended) must not leave the game frozen.
    if (_stoppedTime) Engine::Time::SetTimeScale(1);
}

void Pause::StaticBus_Settings(EventSettings*) {
    PopIn(_root.get(), _tweenShow);
    Engine::Time::SetTimeScale(0);
    // Remembers that this screen stopped the time: one destroyed without ever opening leaves the
    // time scale alone.
    _stoppedTime = true;
}

void Pause::BtnHome_Onclick() {
    // Closing comes first, so the home target's click handlers already run with time moving.
    Close();
    if (Engine::Button* target = _homeTarget.get()) target->Click();
}

void Pause::BtnResume_Onclick() { Close(); }

void Pause::Close() {
    Engine::Time::SetTimeScale(1);
    // Cleared before the destruction, so that OnDestroying does not set the time scale a second
    // time.
    _stoppedTime = false;
    Engine::Destroy(sceneObject());
}

void Pause::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_root", _root);
    v.Field("_btnMusic", _btnMusic);
    v.Field("_btnSound", _btnSound);
    v.Field("_btnClose", _btnClose);
    v.Field("_btnHome", _btnHome);
    v.Field("_btnResume", _btnResume);
}

}  // namespace Game
