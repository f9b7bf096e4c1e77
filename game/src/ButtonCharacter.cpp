/*
 * Runs one character button in the tray: its look, its ad lock and the start of a drag. Init ties
 * it to a config, and OnDefault and OnEquip switch it between free and used. A press on a locked
 * button offers a rewarded ad; on an unlocked one it starts a routine that, a frame later, hands a
 * copy of the button to the drag controller. The lock itself lives in DataItemAds under the skin,
 * and _isLock is only a copy that ReadLock refreshes.
 */
#include "game/ButtonCharacter.h"

#include <string>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ObjectTemplate.h"
#include "engine/Transform.h"
#include "framework/core/StaticBus.h"
#include "game/CharacterManager.h"
#include "game/Drag.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/DataTutorial.h"
#include "game/shell/GameHelper.h"

using Korvel::Framework::StaticBus;

namespace {

Mode CurrentMode() {
    GameManager* conductor = GameManager::instance();
    return conductor ? conductor->mode() : Mode::None;
}

}  // namespace

void ButtonCharacter::Init(const CharacterConfig* config) { Init(config, CurrentMode()); }

void ButtonCharacter::Init(const CharacterConfig* config, Mode mode) {
    _config = config;
    // A null config is stored but changes nothing on screen, and _isLock keeps its earlier value.
    if (!config) return;
    CharacterManager* sounds = CharacterManager::instance();
    if (Engine::Image* icon = _icon.get()) {
        // By kind within the mode, as the performers look their sound up.
        const CharacterConfig* found = sounds ? sounds->GetCharacterConfig(config->characterType, mode) : nullptr;
        // With no match for this kind and mode, the icon keeps the sprite it had.
        if (found) icon->sprite = found->icon;
        // Has to follow the sprite change, since the native size is that of the current sprite.
        icon->SetNativeSize();
        const float scale = mode == Mode::Vesko ? ICON_SCALE_VESKO : ICON_SCALE;
        icon->transform()->SetLocalScale({scale, scale, scale});
    }
    if (Engine::Image* background = Background()) {
        if (const UICharacterConfig* colours = sounds ? sounds->GetUICharacterConfig(config->characterType) : nullptr)
            background->color = colours->colorNormal;
    }
    // SetUI draws the lock from _isLock, so the lock must be read first.
    ReadLock();
    SetUI(true);
}

// Changes the look only: false greys the icon and hides the background, yet the button still takes
// presses, unlike after OnEquip.
void ButtonCharacter::SetUI(bool show) {
    SetLockShown(_isLock);
    if (Engine::Image* background = Background()) background->SetEnabled(show);
    SetIconGrey(!show);
}

void ButtonCharacter::OnDefault() {
    // Read again because an ad may have unlocked the skin through another button since the last
    // look.
    ReadLock();
    SetLockShown(_isLock);
    SetEnabled(true);
    if (Engine::Image* background = Background()) background->SetEnabled(true);
    SetIconShown(true);
    SetIconGrey(false);
}

// The used state: the greyed icon stays visible as a placeholder, while the lock and background go
// and presses are ignored.
void ButtonCharacter::OnEquip() {
    ReadLock();
    SetLockShown(false);
    SetEnabled(false);
    if (Engine::Image* background = Background()) background->SetEnabled(false);
    SetIconShown(true);
    SetIconGrey(true);
}

void ButtonCharacter::Show(bool show) {
    SetEnabled(show);
    if (Engine::Image* background = Background()) background->SetEnabled(show);
    Engine::SceneObject* own = sceneObject();
    // Only the children are switched; the button's own object stays active.
    for (size_t i = 0; i < own->childCount(); ++i) own->GetChild(i)->SetActive(show);
}

void ButtonCharacter::OnPointerDown(const Engine::PointerEventData&) {
    Drag* drag = Drag::Instance();
    // One drag at a time: a second finger can neither start another nor open an ad offer.
    if (drag && drag->isDrag) return;
    if (_isLock) {
        OfferUnlock();
    } else {
        // Stops a press routine still held from before, so one button never makes two copies.
        if (_coroutine) StopRoutine(_coroutine);
        _coroutine = StartRoutine(PressRoutine());
        // The drop, a few frames on, gives a performer this sound's skin.
        if (GameManager::hasInstance())
            if (GameManager* conductor = GameManager::instance()) conductor->GetPerformersReady(true);
    }
    // Reached by locked and unlocked presses alike, so either one marks the drag tutorial as done
    // and hides its hint.
    Game::DataTutorial::tutDragItem().SetValue(true);
    StaticBus<EventHideTut>::Post(nullptr);
}

void ButtonCharacter::OfferUnlock() {
    if (!_isLock) return;
    // The block entry outlives this button (a rebuilt tray replaces it),
    // so the unlock is kept even when the answer comes after it is gone.
    std::string skin = _config ? _config->skin : std::string();
    // The skin is copied and the button held by handle, since the answer may come after the button
    // is gone.
    Engine::Handle<ButtonCharacter> self(this);
    // Through the helper, so a press with no ad ready tells the player so.
    Game::GameHelper::ShowRewarded(
        [self, skin](bool rewarded) {
            // Without the reward, the lock stays both in the data and on screen.
            if (!rewarded) return;
            Game::DataItemAds::Get(skin).isAds = false;
            // Stored at once: what the player earned must not wait for a clean exit.
            Game::DataItemAds::TrySave();
            // Just the visible part needs the button; the unlock is already stored by now.
            if (ButtonCharacter* button = self.get()) {
                button->_isLock = false;
                button->SetLockShown(false);
            }
        },
        REWARD_PLACEMENT, {});
}

// A release before the next frame cancels the press, so a quick tap makes no copy and starts no
// drag.
void ButtonCharacter::OnPointerUp(const Engine::PointerEventData&) {
    if (!_coroutine) return;
    StopRoutine(_coroutine);
    _coroutine = {};
}

Engine::Routine ButtonCharacter::PressRoutine() {
    // This one-frame wait is what gives OnPointerUp its chance to cancel.
    co_await Engine::NextFrame();
    Drag* drag = Drag::Instance();
    if (!drag) {
        Engine::Log::Warning("ButtonCharacter: no drag controller in the scene, the press starts no drag");
        co_return;
    }
    // Copied before Show(false) below, while the button and its children are still on; a later
    // copy would come out hidden.
    Engine::SceneObject* copy = Engine::Instantiate(sceneObject(), drag->sceneObject(), true);
    drag->dragObj = copy;
    drag->SetPosition(Engine::Input::PointerPosition());
    drag->isDrag = true;
    // Clears the offset and scale brought from the tray, so the copy sits exactly on the
    // controller that was just placed at the pointer.
    copy->transform()->SetLocalPosition({0, 0, 0});
    copy->transform()->SetLocalScale({1, 1, 1});
    // The copy sits right under the pointer: it must not hide the performers
    // from the hover test, nor take presses as a tray button of its own.
    if (Engine::Image* background = copy->GetComponent<Engine::Image>()) background->raycastTarget = false;
    if (ButtonCharacter* copied = copy->GetComponent<ButtonCharacter>()) copied->SetEnabled(false);
    // Empties the tray place while the copy is being dragged, so the character does not appear
    // twice.
    Show(false);
    if (GameManager* conductor = GameManager::instance()) conductor->SetItemSelected(_config);
}

Engine::Image* ButtonCharacter::Background() const { return sceneObject()->GetComponent<Engine::Image>(); }

void ButtonCharacter::SetLockShown(bool shown) {
    if (Engine::SceneObject* lock = _lock.get()) lock->SetActive(shown);
}

void ButtonCharacter::SetIconShown(bool shown) {
    if (Engine::Image* icon = _icon.get()) icon->sceneObject()->SetActive(shown);
}

void ButtonCharacter::SetIconGrey(bool grey) {
    Engine::Image* icon = _icon.get();
    if (!icon) return;
    if (!grey) {
        // No material means the image draws in its normal colours.
        icon->material = nullptr;
        return;
    }
    CharacterManager* sounds = CharacterManager::instance();
    // Without a manager the material is empty too, so the icon stays coloured instead of failing.
    icon->material = sounds ? sounds->matGray : Engine::Handle<Engine::UiMaterial>();
}

// A button without a config counts as unlocked.
void ButtonCharacter::ReadLock() { _isLock = _config && Game::DataItemAds::Get(_config->skin).isAds; }

void ButtonCharacter::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_icon", _icon);
    v.Field("_lock", _lock);
}
