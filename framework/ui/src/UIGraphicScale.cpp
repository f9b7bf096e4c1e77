/*
 * Scales a target while a pointer holds it down, using one tween that plays forwards to the
 * pressed scale and backwards to rest. _isDown lets a held pointer leave and re-enter, turning the
 * same tween round each time.
 */
#include "framework/ui/UIGraphicScale.h"

#include <cmath>

#include "engine/FieldVisitor.h"
#include "tween/TransformTweens.h"

namespace Korvel::Framework {

void UIGraphicScale::BindFields(Engine::FieldVisitor& v) {
    Component::BindFields(v);
    v.Field("_tfTarget", _tfTarget);
    v.Field("_scaleValue", _scaleValue);
    v.Field("_scaleSpeed", _scaleSpeed);
}

void UIGraphicScale::OnCreated() {
    if (!_tfTarget) _tfTarget = transform();
}

void UIGraphicScale::MakeTweenIfNeeded() {
    if (_tween.isActive() || !_tfTarget) return;
    const float rest = _scaleValue.x, pressed = _scaleValue.y;
    // From 1 to 0.9 at speed 2 this gives 0.05 s; a speed of 0 or less gives a duration of 0.
    const float duration = _scaleSpeed > 0 ? std::fabs(rest - pressed) / _scaleSpeed : 0;
    // The tween reads its start from the target when made, so the target is
    // put at rest first; rewinding then writes that start and waits paused.
    _tfTarget->SetLocalScale(Engine::Vec3{rest, rest, rest});
    // Reaching the pressed scale must not kill the tween, since the release plays it backwards.
    _tween = Tween::Scale(_tfTarget, pressed, duration)
                 .SetKillOnCompletion(false)
                 .SetClock(Tween::Clock::Real)
                 .StopWith(this);
    _tween.Rewind();
}

void UIGraphicScale::OnPointerDown(const Engine::PointerEventData&) {
    _isDown = true;
    MakeTweenIfNeeded();
    _tween.PlayForwards();
}

void UIGraphicScale::OnPointerUp(const Engine::PointerEventData&) {
    _isDown = false;
    _tween.PlayReversed();
}

void UIGraphicScale::OnPointerExit(const Engine::PointerEventData&) {
    if (_isDown) _tween.PlayReversed();
}

void UIGraphicScale::OnPointerEnter(const Engine::PointerEventData&) {
    if (_isDown) _tween.PlayForwards();
}

void UIGraphicScale::OnPointerClick(const Engine::PointerEventData&) {}

void UIGraphicScale::OnDisabled() {
    _isDown = false;
    // Rewinding first puts the target back at rest, as killing alone would leave it partly scaled.
    // The next press then builds a new tween.
    if (_tween.isActive()) {
        _tween.Rewind();
        _tween.Kill();
    }
    _tween = Tween::Handle();
}

void UIGraphicScale::OnDestroying() {
    _tween.Kill();
}

}  // namespace Korvel::Framework
