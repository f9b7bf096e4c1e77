#include "game/SoundNameHint.h"

#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/ButtonCharacter.h"
#include "game/SoundNameLabel.h"

void SoundNameHint::OnPointerEnter(const Engine::PointerEventData&) {
    // A finger (or a held mouse button) enters as it lands: that is a press, not a rest.
    if (Engine::Input::PointerHeld(0)) return;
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
    _pressTime = Engine::Time::unscaledTime();
    _pressAt = event.position;
}

void SoundNameHint::OnPointerUp(const Engine::PointerEventData&) {
    _holding = false;
    _hovered = false;
    HideName();
}

void SoundNameHint::OnFrame() {
    MonoCached::OnFrame();
    if (!_holding) return;
    if (!Engine::Input::PointerHeld(0)) {
        _holding = false;
        HideName();
        return;
    }
    if (_moved) return;
    const Engine::ScreenPoint at = Engine::Input::PointerPosition();
    if (std::hypot(at.x - _pressAt.x, at.y - _pressAt.y) > STILL_PIXELS) {
        // Dragging the sound away: the name would only be in the way.
        _moved = true;
        HideName();
        return;
    }
    if (Engine::Time::unscaledTime() - _pressTime >= HOLD_SECONDS) ShowName();
}

void SoundNameHint::OnDisabled() {
    MonoCached::OnDisabled();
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
