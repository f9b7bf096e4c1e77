#pragma once

#include <array>
#include <cstddef>

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Key.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/MonoCached.h"

class UIGameplay;
class ButtonCharacter;

// Playing the stage from the keyboard. The arrows move a focus ring over the
// tray (left and right in tray order, up and down across its rows); a
// number key 1 to 7, pressed and let go, gives the ringed sound to that
// performer through the drag's own drop (interstitial included), or offers
// the unlock ad when the sound is locked. While a number is held, M, S and X
// press that performer's mute, solo and close buttons instead, and letting
// the number go then gives nothing. R presses reset; Escape (back) is the
// screen's back key. Keys reach the stage only when a tap would (nothing on
// the popup layer over it), and the ring shows once a key has been used.
//
// Lives on an object under the gameplay screen, so it runs only while the
// stage is shown; each showing starts at the first tray button.
class KeyboardPlay : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(KeyboardPlay)

public:
    static constexpr size_t PERFORMER_KEYS = 7;
    static constexpr float RING_MARGIN = 8;

    size_t focus() const { return _focus; }
    bool ringShown() const { return _ringShown; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnFrame() override;

private:
    ButtonCharacter* Focused() const;
    void MoveFocus(int move);
    // Number key k (0-based) was let go without a chord.
    void Give(size_t performer);
    void PressPanel(size_t performer, Engine::Key key);
    void UpdateRing();

    // Authored with the scene.
    Engine::Handle<UIGameplay> _gameplay;
    Engine::Handle<Engine::RectTransform> _ring;
    Engine::Handle<Engine::Button> _btnReset;

    size_t _focus = 0;
    bool _ringShown = false;
    // Keys of the frame that showed the stage belong to the home screen.
    long _enabledFrame = -1;
    // Per number key: M, S or X was pressed while it was held.
    std::array<bool, PERFORMER_KEYS> _chorded{};
};

// The home screen's keys: 1, 2 and 3 press the mode buttons in order; the
// arrows move a focus ring over them and Return presses the ringed one (the
// first until an arrow moved it).
class KeyboardHome : public Korvel::Framework::MonoCached {
    ENGINE_COMPONENT(KeyboardHome)

public:
    static constexpr float RING_MARGIN = 10;

    size_t focus() const { return _focus; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnFrame() override;

private:
    void Press(size_t index);
    void UpdateRing();

    Engine::Handle<Engine::Button> _btnNormal;
    Engine::Handle<Engine::Button> _btnHorror;
    Engine::Handle<Engine::Button> _btnVesko;
    Engine::Handle<Engine::RectTransform> _ring;

    size_t _focus = 0;
    bool _ringShown = false;
    long _enabledFrame = -1;
};

void RegisterKeyboardTypes();
