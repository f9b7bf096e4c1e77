/*
 * Lets the game be played from the keyboard, with one component for the stage and one for the home
 * screen. Each frame they check for a covering popup or ad, move the focus by arrow, act on the
 * keys and then place the ring. On the stage, tapping a number gives the focused sound to that
 * performer, while holding it and pressing M, S or X works that performer's panel. Buttons are
 * pressed through Click, so keyboard and pointer share the same handlers.
 */
#include "game/KeyboardPlay.h"

#include <vector>

#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "framework/core/StaticBus.h"
#include "game/ButtonCharacter.h"
#include "game/Character.h"
#include "game/Drag.h"
#include "game/GameEvents.h"
#include "game/GameManager.h"
#include "game/GroupButton.h"
#include "game/KeyFocus.h"
#include "game/UIGameplay.h"
#include "game/shell/DataTutorial.h"

using Engine::Input;
using Engine::Key;
using Korvel::Framework::StaticBus;

namespace {

// The position is the performer's index: Num1 is 0, Num7 is 6. OnFrame indexes this with k below
// PERFORMER_KEYS, so that count must not exceed the keys here.
constexpr Key NUMBER_KEYS[] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5, Key::Num6, Key::Num7};

// May return null, which KeyFocus::Step skips as a missing control.
const Engine::RectTransform* RectOf(const Engine::Component* component) {
    return component ? Engine::RectTransform::Of(component->sceneObject()) : nullptr;
}

// Which arrow went down this frame, if any.
bool ArrowMove(KeyFocus::Move& move) {
    // One move a frame: with several arrows down at once the first in this order wins. When none
    // went down, move is left unset, so callers must check the result first.
    if (Input::KeyWentDown(Key::Left)) move = KeyFocus::Move::Left;
    else if (Input::KeyWentDown(Key::Right)) move = KeyFocus::Move::Right;
    else if (Input::KeyWentDown(Key::Up)) move = KeyFocus::Move::Up;
    else if (Input::KeyWentDown(Key::Down)) move = KeyFocus::Move::Down;
    else return false;
    return true;
}

void ShowRing(Engine::RectTransform* ring, bool shown) {
    // Called every frame, so the state is compared first and SetActive runs only on a change.
    if (ring && ring->sceneObject()->activeSelf() != shown) ring->sceneObject()->SetActive(shown);
}

}  // namespace

// --- Stage ---

void KeyboardPlay::OnEnabled() {
    _focus = 0;
    _ringShown = false;
    // Remembered so OnFrame can ignore the key press that enabled this component, which still
    // reads as down in the same frame.
    _enabledFrame = Engine::Time::frameCount();
    // A number already down (the home screen's 2 that opened this stage)
    // gives nothing when it is let go here.
    _chorded.fill(true);
    ShowRing(_ring.get(), false);
}

ButtonCharacter* KeyboardPlay::Focused() const {
    UIGameplay* gameplay = _gameplay.get();
    if (!gameplay) return nullptr;
    const auto& buttons = gameplay->buttonCharacters();
    // An index past the end, or an empty tray, gives null.
    return _focus < buttons.size() ? buttons[_focus].get() : nullptr;
}

void KeyboardPlay::OnFrame() {
    UIGameplay* gameplay = _gameplay.get();
    if (!gameplay) return;
    const auto& buttons = gameplay->buttonCharacters();
    // The tray may have shrunk since the last frame: focus 6 with 4 buttons left becomes 3.
    if (_focus >= buttons.size()) _focus = buttons.empty() ? 0 : buttons.size() - 1;
    if (Engine::Time::frameCount() == _enabledFrame) return;

    // What covers the tray covers the stage too: the question, the pause
    // screen and full-screen ads lie over everything.
    const Engine::RectTransform* probe = RectOf(Focused());
    // With no focused button, this object's own rectangle stands in for the cover test.
    if (!probe) probe = Engine::RectTransform::Of(sceneObject());
    if (probe && KeyFocus::Covered(*probe)) {
        _chorded.fill(true);  // a number held into a popup gives nothing when let go
        // The ring keeps following its button while the keys are ignored.
        UpdateRing();
        return;
    }

    KeyFocus::Move move;
    if (ArrowMove(move)) {
        std::vector<const Engine::RectTransform*> rects;
        rects.reserve(buttons.size());
        // Missing buttons are pushed as null, not left out, so the index from Step is also an
        // index into buttons.
        for (const auto& button : buttons) rects.push_back(RectOf(button.get()));
        _focus = KeyFocus::Step(rects, _focus, move);
        _ringShown = true;
    }

    for (size_t k = 0; k < PERFORMER_KEYS; ++k) {
        // _chorded[k] means that letting go of number k gives nothing. A tap on 3 clears entry 2,
        // then the release calls Give(2). With M pressed in between, the entry is set again and
        // the release does nothing more.
        if (Input::KeyWentDown(NUMBER_KEYS[k])) _chorded[k] = false;
        // The release frame counts too, so a panel key pressed just as the number goes up still
        // makes a chord.
        if (Input::KeyHeld(NUMBER_KEYS[k]) || Input::KeyWentUp(NUMBER_KEYS[k])) {
            for (Key panelKey : {Key::M, Key::S, Key::X}) {
                if (!Input::KeyWentDown(panelKey)) continue;
                _chorded[k] = true;
                PressPanel(k, panelKey);
            }
        }
        // Must come after the panel keys, which may have set the flag in this same frame.
        if (Input::KeyWentUp(NUMBER_KEYS[k])) {
            if (!_chorded[k]) Give(k);
            // Back to the resting state, so a later release needs a fresh press first.
            _chorded[k] = true;
        }
    }

    if (Input::KeyWentDown(Key::R))
        if (Engine::Button* reset = _btnReset.get()) reset->Click();

    UpdateRing();
}

void KeyboardPlay::Give(size_t performer) {
    // Set before the checks below, so even a number that gives nothing shows where the focus is.
    _ringShown = true;
    ButtonCharacter* button = Focused();
    GameManager* conductor = GameManager::hasInstance() ? GameManager::instance() : nullptr;
    Drag* drag = Drag::Instance();
    // A drag already under way by pointer is left alone.
    if (!button || !button->config() || !conductor || !drag || drag->isDrag) return;
    // A sound on stage is greyed and takes no taps either.
    if (!button->enabled()) return;
    const auto& characters = conductor->characters();
    Character* target = performer < characters.size() ? characters[performer].get() : nullptr;
    if (!target || target->isDestroyPending()) return;
    // Any press on the tray ends the tutorial, as a tap does.
    Game::DataTutorial::tutDragItem().SetValue(true);
    StaticBus<EventHideTut>::Post(nullptr);
    // A locked sound offers its unlock instead of going on stage; by now the tutorial has been
    // ended either way.
    if (button->isLock()) {
        button->OfferUnlock();
        return;
    }
    drag->DropOn(target, button->config());
}

void KeyboardPlay::PressPanel(size_t performer, Key key) {
    GameManager* conductor = GameManager::hasInstance() ? GameManager::instance() : nullptr;
    if (!conductor) return;
    const auto& characters = conductor->characters();
    Character* character = performer < characters.size() ? characters[performer].get() : nullptr;
    GroupButton* panel = character ? Engine::HandleCast<GroupButton>(character->groupButton()).get() : nullptr;
    // An empty performer shows no panel; Click does nothing on a hidden button.
    if (!panel || !character->isEquip()) return;
    // Any key other than M or S falls through to close, so callers must pass just M, S or X.
    Engine::Button* button = key == Key::M   ? panel->soundButton()
                             : key == Key::S ? panel->headphoneButton()
                                             : panel->closeButton();
    if (button) button->Click();
}

void KeyboardPlay::UpdateRing() {
    Engine::RectTransform* ring = _ring.get();
    const Engine::RectTransform* target = RectOf(Focused());
    // If the focused button goes missing the ring hides, but _ringShown stays set and brings it
    // back with the next button.
    const bool shown = _ringShown && target;
    ShowRing(ring, shown);
    if (shown && ring) KeyFocus::PlaceRing(*ring, *target, RING_MARGIN);
}

void KeyboardPlay::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_gameplay", _gameplay);
    v.Field("_ring", _ring);
    v.Field("_btnReset", _btnReset);
}

// --- Home ---

void KeyboardHome::OnEnabled() {
    // The focus is not reset here, unlike on the stage, so coming back keeps the last mode chosen.
    _ringShown = false;
    _enabledFrame = Engine::Time::frameCount();
    ShowRing(_ring.get(), false);
}

void KeyboardHome::OnFrame() {
    if (Engine::Time::frameCount() == _enabledFrame) return;
    // This order fixes the numbers: 1 is normal, 2 horror, 3 Vesko. Press and UpdateRing build the
    // same list and must keep the same order.
    const Engine::Button* buttons[] = {_btnNormal.get(), _btnHorror.get(), _btnVesko.get()};
    const Engine::RectTransform* probe = RectOf(buttons[_focus]);
    if (!probe) probe = Engine::RectTransform::Of(sceneObject());
    if (probe && KeyFocus::Covered(*probe)) {
        UpdateRing();
        return;
    }
    KeyFocus::Move move;
    if (ArrowMove(move)) {
        std::vector<const Engine::RectTransform*> rects;
        for (const Engine::Button* button : buttons) rects.push_back(RectOf(button));
        // Step returns an index into these three or the old one, so _focus stays valid for the
        // array lookups.
        _focus = KeyFocus::Step(rects, _focus, move);
        _ringShown = true;
    }
    // One press a frame, with numbers ahead of Return. Arrows were handled above, so Return in the
    // same frame presses the newly focused button.
    if (Input::KeyWentDown(Key::Num1)) Press(0);
    else if (Input::KeyWentDown(Key::Num2)) Press(1);
    else if (Input::KeyWentDown(Key::Num3)) Press(2);
    else if (Input::KeyWentDown(Key::Return)) Press(_focus);
    UpdateRing();
}

void KeyboardHome::Press(size_t index) {
    Engine::Button* buttons[] = {_btnNormal.get(), _btnHorror.get(), _btnVesko.get()};
    // Moves even if the button is missing, but does not make a hidden ring appear; an arrow does
    // that.
    _focus = index;
    // Click does nothing on a button that is not clickable (the entrance
    // still bringing it in is clickable; a hidden one is not).
    if (Engine::Button* button = buttons[index]) button->Click();
}

void KeyboardHome::UpdateRing() {
    Engine::RectTransform* ring = _ring.get();
    const Engine::Button* buttons[] = {_btnNormal.get(), _btnHorror.get(), _btnVesko.get()};
    const Engine::RectTransform* target = RectOf(buttons[_focus]);
    const bool shown = _ringShown && target;
    ShowRing(ring, shown);
    // Placed anew each frame, so the ring follows a button that is still moving.
    if (shown && ring) KeyFocus::PlaceRing(*ring, *target, RING_MARGIN);
}

void KeyboardHome::BindFields(Engine::FieldVisitor& v) {
    MonoCached::BindFields(v);
    v.Field("_btnNormal", _btnNormal);
    v.Field("_btnHorror", _btnHorror);
    v.Field("_btnVesko", _btnVesko);
    v.Field("_ring", _ring);
}

void RegisterKeyboardTypes() {
    Engine::ComponentRegistry::Register<KeyboardPlay>();
    Engine::ComponentRegistry::Register<KeyboardHome>();
}
