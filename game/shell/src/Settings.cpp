/*
 * Runs the settings screen, which starts hidden and is opened by a bus event, not by a direct
 * call. Each EventSettings pops the root in and refreshes the version text; the close button
 * switches the root off again. The component keeps listening while its root is hidden, so one
 * screen can be opened many times.
 */
#include "game/shell/Settings.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "framework/core/StaticBus.h"
#include "game/shell/ScreenPopIn.h"

using Korvel::Framework::StaticBus;

namespace Game {

void Settings::OnCreated() {
    _onSettings = StaticBus<EventSettings>::Listen(this, &Settings::StaticBus_Settings);
}

void Settings::OnFirstFrame() {
    // Hides the screen on the first frame, so an EventSettings posted before this point would be
    // undone here.
    if (Engine::Transform* root = _root.get()) root->sceneObject()->SetActive(false);
    if (_btnNofifi) _notifiClick = _btnNofifi->onClick.Listen(this, &Settings::BtnNotifi_Onclick);
    if (_btnClose) _closeClick = _btnClose->onClick.Listen(this, &Settings::BtnClose_Onclick);
}

void Settings::OnDestroying() {
    _tweenShow.Kill();
}

void Settings::StaticBus_Settings(EventSettings*) {
    PopIn(_root.get(), _tweenShow);
    if (Engine::RichText* text = _versionTxt.get()) text->SetText(VERSION_PREFIX + Engine::Application::version());
}

void Settings::BtnNotifi_Onclick() { Engine::Log::Debug("rate us"); }

void Settings::BtnClose_Onclick() {
    if (Engine::Transform* root = _root.get()) root->sceneObject()->SetActive(false);
}

void Settings::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_root", _root);
    v.Field("_btnClose", _btnClose);
    v.Field("_btnNofifi", _btnNofifi);
    v.Field("_versionTxt", _versionTxt);
}

}  // namespace Game
