/*
 * Drives a two-picture switch whose stored value is reached through _isOn and _SetIsOn. A click
 * flips the value, UpdateUI then reads it back and starts two fades and a slide, and
 * OnToggleClicked applies the result. _isClick is the gate between them: a flip closes it, and the
 * end of the slide opens it again.
 */
#include "game/shell/SettingsToggle.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tween/Ease.h"
#include "tween/Options.h"
#include "tween/UiTweens.h"

namespace Game {

namespace {

Engine::Image* ImageOf(const Engine::Handle<Engine::SceneObject>& object) {
    return object ? object->GetComponent<Engine::Image>() : nullptr;
}

Engine::RectTransform* RectOf(const Engine::Handle<Engine::SceneObject>& object) {
    return object ? dynamic_cast<Engine::RectTransform*>(object->transform()) : nullptr;
}

void SetAlpha(Engine::Image* image, float alpha) {
    if (image) image->color.a = alpha;
}

Tween::Handle FadeTo(Engine::Image* image, float alpha, float duration) {
    if (!image) return {};
    return Tween::Fade(Engine::Handle<Engine::UiGraphic>(image), alpha, duration).SetClock(Tween::Clock::Real);
}

}  // namespace

void SettingsToggle::OnButtonCreated() {
    // Open before the first UpdateUI, so a click during the opening slide already counts; UpdateUI
    // then kills that slide and starts a new one.
    _isClick = true;
    UpdateUI();
}

void SettingsToggle::OnDestroying() {
    KillTweens();
}

void SettingsToggle::Button_OnClick() {
    if (_isClick) {
        _isClick = false;
        _SetIsOn(!_isOn());
        UpdateUI();
    }
    // Runs even for a click the gate turned away, so an override should apply the stored value,
    // not flip anything itself.
    OnToggleClicked();
}

void SettingsToggle::UpdateUI() {
    // The old slide must end before the new one starts, or both would move the switch and the old
    // one could open the gate early.
    KillTweens();
    const bool on = _isOn();
    // The picture that comes in starts invisible and fades up while the other fades out.
    Engine::Image* shown = ImageOf(on ? _objOn : _objOff);
    Engine::Image* hidden = ImageOf(on ? _objOff : _objOn);
    SetAlpha(shown, 0);
    _fadeOff = FadeTo(hidden, 0, _timeFade);
    _fadeOn = FadeTo(shown, 1, _timeFade);

    // The slide crosses from one side to the other. With _posX at 40, turning on goes from -40 to
    // 40 and turning off goes from 40 to -40.
    const float from = on ? -_posX : _posX;
    Engine::RectTransform* slider = RectOf(on ? _objOn : _objOff);
    if (!slider) {
        // Nothing to slide: the switch takes clicks at once.
        _isClick = true;
        return;
    }
    slider->SetAnchoredPosition({from, 0});
    _slide = Tween::MoveAnchoredX(Engine::Handle<Engine::RectTransform>(slider), -from, _timeAnim)
                 .SetEasing(Tween::Ease::Linear)
                 .SetClock(Tween::Clock::Real)
                 .WhenCompleted([this] { _isClick = true; })
                 .StopWith(this);
}

void SettingsToggle::KillTweens() {
    _fadeOn.Kill();
    _fadeOff.Kill();
    _slide.Kill();
}

void SettingsToggle::BindFields(Engine::FieldVisitor& v) {
    UIButtonBase::BindFields(v);
    v.Field("_objOn", _objOn);
    v.Field("_objOff", _objOff);
    v.Field("_timeAnim", _timeAnim);
    v.Field("_timeFade", _timeFade);
    v.Field("_posX", _posX);
}

}  // namespace Game
