#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/Subscription.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "framework/core/MonoCached.h"
#include "game/shell/EventSettings.h"
#include "tween/Handle.h"

namespace Game {

// The settings screen: the switches (their own components), a version line,
// a "rate us" button that only logs, and a close button that hides it.
// Hidden until EventSettings; each opening pops it in again.
class Settings : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(Game.Settings)

public:
    static constexpr const char* VERSION_PREFIX = "Version ";

    void StaticBus_Settings(EventSettings* event);
    void BtnNotifi_Onclick();

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroying() override;

private:
    void BtnClose_Onclick();

    Engine::Handle<Engine::Transform> _root;
    Engine::Handle<Engine::Button> _btnClose;
    Engine::Handle<Engine::Button> _btnNofifi;
    Engine::Handle<Engine::RichText> _versionTxt;
    Tween::Handle _tweenShow;
    Engine::Subscription _onSettings;
    Engine::Subscription _notifiClick, _closeClick;
};

}  // namespace Game
