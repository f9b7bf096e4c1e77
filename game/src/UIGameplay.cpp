/*
 * Runs the gameplay screen: a tray of sound buttons, the reset and back buttons, and the tutorial
 * hand. Bus events drive it: a start event shows the root and builds the tray for the mode, select
 * events switch buttons between equipped and default, and an equip event protects a performer from
 * a reset still in progress. The performers themselves belong to GameManager; this class reaches
 * them through handles and checks each one before use.
 */
#include "game/UIGameplay.h"

#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "framework/core/StaticBus.h"
#include "game/Character.h"
#include "game/CharacterManager.h"
#include "game/GameManager.h"
#include "game/shell/DataTutorial.h"
#include "sdk/KorvelAdsSdk.h"
#include "tween/DelayedCall.h"

using Korvel::Framework::StaticBus;

void UIGameplay::OnCreated() {
    _onStartGame = StaticBus<EventStartGame>::Listen(this, &UIGameplay::StaticBus_StartGame);
    _onCheckSelectUI = StaticBus<EventCheckSelectUI>::Listen(this, &UIGameplay::StaticBus_CheckSelectUI);
    _onHideTut = StaticBus<EventHideTut>::Listen(this, &UIGameplay::StaticBus_HideTut);
    _onEquipCharacter = StaticBus<EventEquipCharacter>::Listen(this, &UIGameplay::StaticBus_EquipCharacter);
}

void UIGameplay::OnFirstFrame() {
    // The screen stays hidden until a start event shows it.
    SetRootVisible(false);
    if (_btnReset) _resetClick = _btnReset->onClick.Listen(this, &UIGameplay::BtnReset_Onclick);
    if (_btnBack) _backClick = _btnBack->onClick.Listen(this, &UIGameplay::BtnBack_Onclick);
    // The hand starts visible only while the drag tutorial's flag is unset.
    if (HandTut* hand = _handTut.get()) hand->sceneObject()->SetActive(!Game::DataTutorial::tutDragItem().value());
}

void UIGameplay::OnFrame() {
    // A full-screen ad takes the phone's screen and sound; the stage goes
    // quiet under it and comes back where it was once the ad is gone. The
    // sources' own mute is used, so the volumes that mute and solo set stay
    // untouched.
    const bool adUp = Korvel::KorvelAdsSdk::IsShowingFullScreenAd();
    // Acts only when the ad state changes, so the mute flags are not rewritten every frame.
    if (adUp != _stageSilencedForAd) SetStageSilenced(adUp);
}

void UIGameplay::SetStageSilenced(bool silenced) {
    _stageSilencedForAd = silenced;
    GameManager* conductor = GameManager::hasInstance() ? GameManager::instance() : nullptr;
    if (!conductor) return;
    for (const Engine::Handle<Character>& handle : conductor->characters())
        if (Character* character = handle.get())
            if (Engine::AudioSource* source = character->audioSource().get()) source->SetMute(silenced);
}

void UIGameplay::StaticBus_StartGame(EventStartGame* e) {
    SetRootVisible(true);
    if (e) {
        InitButtonCharacter(e->mode());
    } else {
        // A start event without data falls back to the GameManager's mode, or to Mode::None when
        // there is no manager.
        InitButtonCharacter();
    }
}

void UIGameplay::InitButtonCharacter() {
    GameManager* conductor = GameManager::instance();
    InitButtonCharacter(conductor ? conductor->mode() : Mode::None);
}

void UIGameplay::InitButtonCharacter(Mode mode) {
    if (Engine::Transform* content = _content.get()) {
        Engine::SceneObject* container = content->sceneObject();
        // Counting upwards relies on Destroy leaving the child in place for now; if children left
        // the list at once, every second one would be skipped.
        for (size_t i = 0; i < container->childCount(); ++i) Engine::Destroy(container->GetChild(i));
    }
    // Dropped before the rebuild, so select events no longer reach the old buttons, even if the
    // new tray stays empty.
    _buttonCharacters = {};
    CharacterManager* sounds = CharacterManager::instance();
    const std::vector<CharacterConfig>* configs = sounds ? sounds->GetCharacterConfigs(mode) : nullptr;
    Engine::Transform* content = _content.get();
    const Engine::ObjectTemplate* buttonTemplate = _characterBtnPrefab.get();
    if (configs && content && buttonTemplate) {
        for (const CharacterConfig& config : *configs) {
            Engine::SceneObject* copy = Engine::Instantiate(buttonTemplate, content->sceneObject());
            copy->transform()->SetLocalScale({1, 1, 1});
            ButtonCharacter* button = copy->GetComponent<ButtonCharacter>();
            if (!button) {
                Engine::Log::Error("UIGameplay: the tray-button template " + buttonTemplate->file() +
                                   " has no ButtonCharacter");
                Engine::Destroy(copy);
                // Every button comes from the same template, so the remaining configs would fail
                // in the same way.
                break;
            }
            _buttonCharacters.push_back(button);
            // The button receives the address of the manager's own config, not of a copy;
            // StaticBus_CheckSelectUI later matches on that address, so the list must stay in
            // place while the tray is in use.
            button->Init(&config, mode);
        }
    }
    // Comes after the tray is built, because the hand starts from its first button.
    if (!Game::DataTutorial::tutDragItem().value()) ShowTut();
}

// Shows the hand moving from the first tray button to the performer at TUT_TARGET_INDEX, carrying
// that button's icon. It does nothing once the drag tutorial is done or while any of the parts it
// needs is missing.
void UIGameplay::ShowTut() {
    if (_buttonCharacters.empty() || Game::DataTutorial::tutDragItem().value()) return;
    ButtonCharacter* first = _buttonCharacters.front().get();
    HandTut* hand = _handTut.get();
    GameManager* conductor = GameManager::instance();
    if (!first || !hand || !conductor) return;
    const auto& characters = conductor->characters();
    // A stage with too few performers and a performer that is already gone both give null, so one
    // check below handles both.
    Character* target = characters.size() > TUT_TARGET_INDEX ? characters[TUT_TARGET_INDEX].get() : nullptr;
    if (!target) {
        Engine::Log::Warning("UIGameplay: no fifth performer for the tutorial hand to point at");
        return;
    }
    // The new buttons have not been through a layout pass yet: without one
    // the first would still stand where the template put it.
    Engine::Canvas::UpdateLayouts();
    const Engine::Vec3 from = first->transform()->position();
    const Engine::Vec3 to = target->transform()->position();
    Engine::Image* icon = first->icon().get();
    // A button without an icon still gets the hand, only with an empty sprite; the target point is
    // raised by TUT_TARGET_RAISE above the performer's position.
    hand->Show(icon ? icon->sprite : Engine::Handle<Engine::Sprite>(), {from.x, from.y},
               {to.x, to.y + TUT_TARGET_RAISE});
}

void UIGameplay::StaticBus_CheckSelectUI(EventCheckSelectUI* e) {
    if (!e) return;
    for (const Engine::Handle<ButtonCharacter>& handle : _buttonCharacters) {
        ButtonCharacter* button = handle.get();
        // Compares addresses, not contents, and keeps going after a match, so every button made
        // from that config changes state.
        if (!button || button->config() != e->characterConfig()) continue;
        if (e->isEquip()) button->OnEquip();
        else button->OnDefault();
    }
}

void UIGameplay::StaticBus_HideTut(EventHideTut*) {
    if (HandTut* hand = _handTut.get()) hand->sceneObject()->SetActive(false);
}

// Empties the performers one by one at random moments and rebuilds the tray immediately. The
// player can therefore drop a new sound on a performer whose empty-out is still waiting, which is
// why each delayed call is remembered with its performer.
void UIGameplay::BtnReset_Onclick() {
    _pendingEmptyOuts.clear();
    if (GameManager* conductor = GameManager::instance()) {
        for (const Engine::Handle<Character>& handle : conductor->characters()) {
            if (!handle) continue;
            // Each performer draws its own delay between 0 and RESET_MAX_DELAY, so they do not all
            // stop on the same frame.
            const float delay = Engine::Random::Range(0.0f, RESET_MAX_DELAY);
            Tween::Handle call = Tween::DelayedCall(
                delay,
                [handle] {
                    // The handle is resolved when the call fires, not when it is scheduled, since
                    // the performer may be gone by then.
                    if (Character* character = handle.get()) character->OnUnequip();
                },
                Tween::Clock::Real)
                .StopWith(handle);
            _pendingEmptyOuts.push_back({handle, call});
        }
    }
    // The tray does not wait for the delayed calls; its new buttons are usable while performers
    // are still emptying.
    InitButtonCharacter();
}

void UIGameplay::BtnBack_Onclick() {
    // Hides the screen before posting, so listeners to the back event find it already gone.
    SetRootVisible(false);
    StaticBus<EventBack>::Post(nullptr);
}

void UIGameplay::SetRootVisible(bool visible) {
    if (Engine::Transform* root = _root.get()) root->sceneObject()->SetActive(visible);
}

void UIGameplay::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_root", _root);
    v.Field("_content", _content);
    v.Field("_characterBtnPrefab", _characterBtnPrefab);
    v.Field("_btnReset", _btnReset);
    v.Field("_btnBack", _btnBack);
    v.Field("_handTut", _handTut);
}

void UIGameplay::StaticBus_EquipCharacter(EventEquipCharacter* e) {
    // The performer that was given the sound, not whichever performer holds
    // that sound first in stage order: during the reset the old holder may
    // still hold it, and cancelling its empty-out instead would leave the
    // sound on the wrong performer, or on two at once.
    Character* given = e ? e->character().get() : nullptr;
    if (!given) return;
    // Say a performer is due to empty 0.4 seconds after the reset and gets a new sound at 0.2: its
    // call is killed and the sound stays, while the other performers still empty on time.
    for (PendingEmptyOut& pending : _pendingEmptyOuts)
        if (pending.character.get() == given && pending.call) pending.call.Kill();
}
