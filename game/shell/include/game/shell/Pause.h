#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/Subscription.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "framework/core/MonoCached.h"
#include "game/shell/EventSettings.h"
#include "tween/Handle.h"

namespace Game {

// The pause screen, made from a template for each pause. Opening it
// (EventSettings) pops it in and stops game time (time scale 0); resume and
// close give the time scale 1 back and remove the screen. Home does the same
// and then clicks the home control it was given (the stage's back button),
// so the player lands on the home screen with the stage emptied, exactly as
// back does. The music and sound buttons carry their own switches.
//
// The stage's beat runs on real time, so the stage keeps playing under the
// pause screen.
class Pause : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(Game.Pause)

public:
    void StaticBus_Settings(EventSettings* event);
    void BtnHome_Onclick();
    void BtnResume_Onclick();

    // The control whose click brings the player home; empty: home only closes.
    void SetHomeTarget(Engine::Handle<Engine::Button> target) { _homeTarget = target; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroying() override;

private:
    void Close();

    Engine::Handle<Engine::Transform> _root;
    Engine::Handle<Engine::Button> _btnMusic;
    Engine::Handle<Engine::Button> _btnSound;
    Engine::Handle<Engine::Button> _btnClose;
    Engine::Handle<Engine::Button> _btnHome;
    Engine::Handle<Engine::Button> _btnResume;
    Tween::Handle _tweenShow;
    Engine::Handle<Engine::Button> _homeTarget;
    // Whether this screen stopped game time and owes it back.
    bool _stoppedTime = false;
    Engine::Subscription _onSettings;
    Engine::Subscription _homeClick, _resumeClick, _closeClick;
};

}  // namespace Game
