#pragma once

#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Raycaster.h"
#include "framework/core/MonoCached.h"
#include "game/CharacterConfig.h"

class Character;

// The drag controller: carries the copy of the pressed tray button under the
// pointer, highlights the performer under it every frame, and on release
// gives the sound to the performer under the release point (EventEquipCharacter) and tells the tray
// which buttons change look (EventCheckSelectUI). Every release also asks for
// an interstitial. One per scene.
class Drag : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(Drag)

public:
    // The controller of the scene: the last one created, none once destroyed.
    static Drag* Instance() { return s_instance.get(); }

    // Moves the controller (and the copy it carries) to a pointer position.
    void SetPosition(Engine::ScreenPoint pos);
    // Hover test at the pointer: the first performer whose hit graphic is
    // under it becomes the conductor's characterSelected.
    void Check();

    // The drop without a drag (the keyboard's): gives `item` to `target`
    // exactly as releasing a dragged copy over it would, the interstitial
    // included. Ignored while a drag runs, or without a live target.
    void DropOn(Character* target, const CharacterConfig* item);

    // The sound the hovered performer held when it was last hovered.
    const CharacterConfig* characterCurrent() const { return _characterCurrent; }

    // Authored with the scene.
    Engine::Handle<Engine::Canvas> canvas;  // not read
    Engine::Handle<Engine::Raycaster> raycaster;
    Engine::Handle<Engine::EventSystem> eventSystem;

    // Run-time state.
    Engine::Handle<Engine::SceneObject> dragObj;  // the copy that follows the pointer
    bool isDrag = false;
    bool isSelect = false;  // not read

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroying() override;

private:
    // The hover test at a screen point; the drop runs it at the release point.
    void HoverAt(Engine::ScreenPoint point);
    void Drop();
    // The drop's events for a sound released over `target` (none: put back).
    void PostDrop(Character* target, const CharacterConfig* item);

    const CharacterConfig* _characterCurrent = nullptr;
    // Kept between frames so the hover test allocates nothing once warmed up.
    std::vector<Engine::RaycastHit> _results;

    static inline Engine::Handle<Drag> s_instance;
};
