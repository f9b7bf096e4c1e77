#pragma once

#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/ObjectTemplate.h"
#include "engine/Subscription.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "framework/core/MonoCached.h"
#include "game/ButtonCharacter.h"
#include "game/GameEvents.h"
#include "game/HandTut.h"
#include "game/Mode.h"
#include "tween/Handle.h"

// The gameplay screen: the tray with one button per sound of the mode, the
// reset and back buttons and the tutorial hand. Shown only during play.
class UIGameplay : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(UIGameplay)

public:
    // Highest delay, in real seconds, before a performer empties on reset.
    static constexpr float RESET_MAX_DELAY = 0.25f;
    // How far above the target performer the hand ends, in canvas units.
    static constexpr float TUT_TARGET_RAISE = 100;
    // The conductor's performer the hand points at.
    static constexpr size_t TUT_TARGET_INDEX = 4;

    // Rebuilds the tray from the conductor's current mode's sound list.
    void InitButtonCharacter();
    // The same for `mode`: the start of play names its mode, which the
    // conductor may not have stored yet.
    void InitButtonCharacter(Mode mode);

    void StaticBus_StartGame(EventStartGame* e);
    void StaticBus_CheckSelectUI(EventCheckSelectUI* e);
    void StaticBus_HideTut(EventHideTut* e);
    // Cancels the reset's pending empty-out of the performer given a sound.
    void StaticBus_EquipCharacter(EventEquipCharacter* e);

    // Empties every performer, each after its own short delay, and rebuilds
    // the tray at once.
    void BtnReset_Onclick();
    // Hides the screen and posts EventBack.
    void BtnBack_Onclick();

    // The tray's buttons in tray order (those of the last build).
    const std::vector<Engine::Handle<ButtonCharacter>>& buttonCharacters() const { return _buttonCharacters; }
    Engine::Handle<HandTut> handTut() const { return _handTut; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    // Aims the hand from the first tray button to above the fifth performer.
    void ShowTut();
    void SetRootVisible(bool visible);
    void SetStageSilenced(bool silenced);

    // Authored with the scene.
    Engine::Handle<Engine::Transform> _root;
    Engine::Handle<Engine::Transform> _content;
    Engine::Handle<Engine::ObjectTemplate> _characterBtnPrefab;
    Engine::Handle<Engine::Button> _btnReset;
    Engine::Handle<Engine::Button> _btnBack;
    Engine::Handle<HandTut> _handTut;

    // Run-time state.
    std::vector<Engine::Handle<ButtonCharacter>> _buttonCharacters;
    // The reset's pending empty-outs, one per performer. A sound given to a
    // performer before its turn comes cancels it: the tray already shows that
    // sound as on stage, and emptying the performer afterwards would leave the
    // sound's button greyed with nothing playing.
    struct PendingEmptyOut {
        Engine::Handle<Character> character;
        Tween::Handle call;
    };
    std::vector<PendingEmptyOut> _pendingEmptyOuts;
    // The performers' sources are silenced because a full-screen ad is up.
    bool _stageSilencedForAd = false;
    Engine::Subscription _onStartGame;
    Engine::Subscription _onCheckSelectUI;
    Engine::Subscription _onHideTut;
    Engine::Subscription _onEquipCharacter;
    // The buttons may outlive the screen; these end with it.
    Engine::Subscription _resetClick;
    Engine::Subscription _backClick;
};
