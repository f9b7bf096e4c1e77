#include "game/SoundNameHint.h"

#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/ButtonCharacter.h"
#include "game/SoundNameLabel.h"

namespace {

// Where the finger that pressed is now; false once it is up.
bool FingerAt(int fingerId, Engine::ScreenPoint& at) {
    if (fingerId == 0) {
        at = Engine::Input::PointerPosition();
        return Engine::Input::PointerHeld(0);
    }
    for (int i = 0; i < Engine::Input::TouchCount(); ++i) {
        const Engine::Touch touch = Engine::Input::GetTouch(i);
        if (touch.fingerId != fingerId) continue;
        at = touch.position;
        return touch.phase != Engine::TouchPhase::Ended && touch.phase != Engine::TouchPhase::Canceled;
    }
    return false;
}

}  // namespace

void SoundNameHint::OnPointerEnter(const Engine::PointerEventData& event) {
    // A finger (or a held mouse button) enters as it lands: that is a press, not a rest.
    if (event.fingerId != 0 || Engine::Input::PointerHeld(0)) return;
    _hovered = true;
    ShowName();
}

void SoundNameHint::OnPointerExit(const Engine::PointerEventData&) {
    _hovered = false;
    // A held press hides the button under the finger when its drag starts;
    // the hold decides then, not the exit.
    if (!_holding) HideName();
}

void SoundNameHint::OnPointerDown(const Engine::PointerEventData& event) {
    _holding = true;
    _moved = false;
    _finger = event.fingerId;
    _pressTime = Engine::Time::unscaledTime();
    _pressAt = event.position;
}

void SoundNameHint::OnPointerUp(const Engine::PointerEventData&) {
    _holding = false;
    _hovered = false;
    HideName();
}

void SoundNameHint::OnFrame() {
    if (!_holding) return;
    Engine::ScreenPoint at;
    if (!FingerAt(_finger, at)) {
        _holding = false;
        HideName();
        return;
    }
    if (_moved) return;
    if (std::hypot(at.x - _pressAt.x, at.y - _pressAt.y) > STILL_PIXELS) {
        // Dragging the sound away: the name would only be in the way.
        _moved = true;
        HideName();
        return;
    }
    if (Engine::Time::unscaledTime() - _pressTime >= HOLD_SECONDS) ShowName();
}

void SoundNameHint::OnDisabled() {
    _hovered = _holding = false;
    HideName();
}

void SoundNameHint::ShowName() {
    SoundNameLabel* label = SoundNameLabel::Current();
    const ButtonCharacter* button = sceneObject()->GetComponent<ButtonCharacter>();
    const auto* rect = dynamic_cast<const Engine::RectTransform*>(transform());
    if (!label || !button || !button->config() || !rect) return;
    if (label->owner() == this && label->isShown()) return;
    label->Show(*rect, SoundName(*button->config()), this);
}

void SoundNameHint::HideName() {
    if (SoundNameLabel* label = SoundNameLabel::Current()) label->Hide(this);
}
