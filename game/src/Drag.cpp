#include "game/Drag.h"

#include "engine/Transform.h"
#include "engine/World.h"
#include "framework/core/StaticBus.h"
#include "game/Character.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game/shell/AdPlacements.h"
#include "game/shell/GameHelper.h"

using Korvel::Framework::StaticBus;

void Drag::OnCreated() {
    s_instance = this;
}

void Drag::OnDestroying() {
    if (s_instance == this) s_instance.Reset();
}

void Drag::OnFrame() {
    if (!isDrag) return;
    if (Engine::Input::PointerHeld(0)) {
        SetPosition(Engine::Input::PointerPosition());
        Check();
    } else {
        // Normally the release frame itself; a pointer that stopped being
        // held without a release (input reset, lost focus) ends the drag too
        // rather than leaving it stuck.
        Drop();
    }
}

void Drag::SetPosition(Engine::ScreenPoint pos) {
    // The pointer is in window pixels from the top-left, y down; the canvas's
    // world space is window pixels from the bottom-left, y up, so the copy
    // under this transform lands exactly under the pointer.
    transformCached()->SetPosition(Engine::Canvas::ScreenToWorld(pos));
}

void Drag::Check() {
    if (!Engine::Input::PointerHeld(0)) return;
    HoverAt(Engine::Input::PointerPosition());
}

void Drag::HoverAt(Engine::ScreenPoint point) {
    GameManager* conductor = GameManager::instance();
    if (!conductor) return;
    if (Engine::Raycaster* caster = raycaster.get()) caster->Raycast(point, _results);
    else _results.clear();
    for (const Engine::RaycastHit& hit : _results) {
        // A performer's hit area is a child graphic of the performer itself.
        Engine::SceneObject* parent = hit.sceneObject ? hit.sceneObject->parent() : nullptr;
        if (Character* character = parent ? parent->GetComponent<Character>() : nullptr) {
            _characterCurrent = character->isEquip() ? character->config() : nullptr;
            character->OnHover(true);
            conductor->SetCharacterSelected(character);
            return;
        }
        conductor->CharacterNoHover();
        conductor->SetCharacterSelected(nullptr);
    }
    if (_results.empty()) {
        conductor->CharacterNoHover();
        conductor->SetCharacterSelected(nullptr);
        _characterCurrent = nullptr;
    }
}

void Drag::Drop() {
    GameManager* conductor = GameManager::instance();
    // The drag ends even when a listener throws: a drag left running would
    // drop again on every frame that follows.
    struct EndOfDrag {
        Drag& drag;
        GameManager* conductor;
        ~EndOfDrag() {
            if (conductor) {
                conductor->SetCharacterSelected(nullptr);
                conductor->SetItemSelected(nullptr);
            }
            if (Engine::SceneObject* copy = drag.dragObj.get()) Engine::Destroy(copy);
            drag.dragObj.Reset();
            drag.isDrag = false;
        }
    } end{*this, conductor};

    // The sound lands where the finger lifts. The last hover test saw the
    // pointer a frame earlier: a quick flick would still be on its way there,
    // and a release just past a performer's edge would still count as on it.
    HoverAt(Engine::Input::PointerPosition());
    Game::GameHelper::ShowInterstitial(Game::ToString(Game::InterstitialPlacement::Gameplay_Button_Item));
    Character* target = conductor ? conductor->characterSelected().get() : nullptr;
    // One destroyed during the drag (even earlier this frame) is no target.
    if (target && target->isDestroyPending()) target = nullptr;
    const CharacterConfig* item = conductor ? conductor->itemSelected() : nullptr;
    PostDrop(target, item);
}

void Drag::DropOn(Character* target, const CharacterConfig* item) {
    if (isDrag || !target || !item || target->isDestroyPending()) return;
    _characterCurrent = target->isEquip() ? target->config() : nullptr;
    const Engine::Handle<Character> given(target);
    Game::GameHelper::ShowInterstitial(Game::ToString(Game::InterstitialPlacement::Gameplay_Button_Item));
    // The interstitial's listeners may have torn the stage down.
    target = given.get();
    if (!target || target->isDestroyPending()) return;
    PostDrop(target, item);
}

void Drag::PostDrop(Character* target, const CharacterConfig* item) {
    if (target && item) {
        EventEquipCharacter equip(target, item->characterType);
        StaticBus<EventEquipCharacter>::Post(&equip);
        EventCheckSelectUI equipped(item, true);
        StaticBus<EventCheckSelectUI>::Post(&equipped);
        // The same sound dropped on the performer that holds it stays on stage.
        if (_characterCurrent && _characterCurrent != item) {
            EventCheckSelectUI released(_characterCurrent, false);
            StaticBus<EventCheckSelectUI>::Post(&released);
        }
    } else {
        EventCheckSelectUI back(item, false);
        StaticBus<EventCheckSelectUI>::Post(&back);
    }
}

void Drag::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("canvas", canvas);
    v.Field("raycaster", raycaster);
    v.Field("eventSystem", eventSystem);
}
