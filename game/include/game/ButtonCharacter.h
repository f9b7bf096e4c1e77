#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "framework/core/MonoCached.h"
#include "game/CharacterConfig.h"
#include "game/Mode.h"

// One sound's button in the tray. Pressed, it starts a drag of a copy of
// itself on the next frame (or, when locked, offers a rewarded ad that
// unlocks the sound for good). Its looks:
//   default   background and this component on, icon in colour, lock shown when locked
//   equipped  background and this component off (so no pointer events), grey icon, no lock
//   hidden    everything off while its copy is dragged
// The button's own object carries the background image and a UI button.
class ButtonCharacter : public Korvel::Framework::MonoCached,
                        public Engine::PointerDownHandler,
                        public Engine::PointerUpHandler {
    ENGINE_COMPONENT(ButtonCharacter)

public:
    static constexpr float ICON_SCALE = 0.8f;
    static constexpr float ICON_SCALE_VESKO = 0.6f;
    static constexpr const char* REWARD_PLACEMENT = "item_unlock";

    // Shows `config`'s picture, kind colour and lock in the default look.
    // `config` must be one of CharacterManager's records (kept by identity).
    // Without a mode, the conductor's current one decides the icon.
    void Init(const CharacterConfig* config);
    void Init(const CharacterConfig* config, Mode mode);
    // Lock marker by the lock; background on and colour icon when `show`,
    // background off and grey icon otherwise.
    void SetUI(bool show);
    // The hidden look (false) or everything back on (true), children included.
    void Show(bool show);
    void OnDefault();
    void OnEquip();

    // A locked sound offers the rewarded ad that unlocks it for good.
    void OfferUnlock();

    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;

    Engine::Handle<Engine::Image> icon() const { return _icon; }
    Engine::Handle<Engine::SceneObject> lockMarker() const { return _lock; }
    const CharacterConfig* config() const { return _config; }
    bool isLock() const { return _isLock; }

    void BindFields(Engine::FieldVisitor& v) override;

private:
    Engine::Routine PressRoutine();
    // The background image on the button's own object, or nullptr.
    Engine::Image* Background() const;
    void SetLockShown(bool shown);
    void SetIconShown(bool shown);
    void SetIconGrey(bool grey);
    // _isLock from the item lock block (an unknown sound is added unlocked).
    void ReadLock();

    // Authored with the template.
    Engine::Handle<Engine::Image> _icon;
    Engine::Handle<Engine::SceneObject> _lock;

    // Run-time state.
    bool _isLock = false;
    Engine::RoutineHandle _coroutine;
    const CharacterConfig* _config = nullptr;
};
