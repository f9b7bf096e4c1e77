#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "framework/core/UIButtonBase.h"
#include "tween/Handle.h"

namespace Game {

// An on/off switch drawn as two pictures: the shown one slides across and the
// two cross-fade whenever the state changes (also when the switch is created,
// so it shows the stored state the same way). Clicks while it slides are
// ignored. The animation runs on real time, so a switch on the pause screen
// (time scale 0) still moves and takes clicks again.
//
// The base keeps its state in a plain field; the game's switches read and
// write a setting instead (SettingsToggleMusic, ...Sound, ...Vibration).
class SettingsToggle : public Korvel::Framework::UIButtonBase {
    ENGINE_COMPONENT(Game.SettingsToggle)

public:
    static constexpr float TIME_ANIM = 0.2f;
    static constexpr float TIME_FADE = 0.1f;
    static constexpr float POS_X = 20;

    // Shows the state: cross-fade and slide, then accepts clicks again.
    void UpdateUI();

    bool isOn() const { return _isOn(); }
    // Whether a click now would be taken (false while it slides).
    bool isClick() const { return _isClick; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnButtonCreated() override;
    void OnDestroying() override;
    // Sealed: flips the state unless a slide is running, then calls
    // OnToggleClicked, also for an ignored click.
    void Button_OnClick() final;
    virtual void OnToggleClicked() {}

    virtual bool _isOn() const { return _isOnStored; }
    virtual void _SetIsOn(bool on) { _isOnStored = on; }

    Engine::Handle<Engine::SceneObject> _objOn;
    Engine::Handle<Engine::SceneObject> _objOff;
    float _timeAnim = TIME_ANIM;
    float _timeFade = TIME_FADE;
    float _posX = POS_X;
    bool _isClick = false;

private:
    void KillTweens();

    bool _isOnStored = false;
    Tween::Handle _fadeOn;
    Tween::Handle _fadeOff;
    Tween::Handle _slide;
};

}  // namespace Game
