/*
 * Turns configured animation steps into tweens and places them, pauses and callbacks on an
 * AnimationSequence's timeline. A shared template works out the start, end and length of a value
 * step, while the concrete classes supply the object, the measure of distance and the tween
 * itself. Building a step also writes its end value to the object, so steps have to be built in
 * playing order: the next one reads its start from what the last one left. Reset tweens capture
 * the value held when they are requested, so they belong before that build. Interval and callback
 * steps make no tween and go to the timeline directly.
 */
#include "framework/ui/AnimationSequenceSteps.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "framework/ui/AnimationSequence.h"
#include "tween/TransformTweens.h"
#include "tween/UiTweens.h"
#include "tween/ValueTween.h"

namespace Korvel::Framework {

namespace {
// One overload for each value type the steps use, so the template can add a relative offset
// without knowing whether it holds a float, a colour or a vector. Colour sums are not clamped
// here: alpha 0.8 plus 0.5 gives 1.3.
float Plus(float a, float b) { return a + b; }
Engine::Color Plus(Engine::Color a, Engine::Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Engine::Vec3 Plus(Engine::Vec3 a, Engine::Vec3 b) { return a + b; }
}  // namespace

// insertTime counts only for Insert. Append and Join take their place from what the timeline
// already holds, so for them the order of the calls decides the result.
void PlaceOnTimeline(AnimationSequence& animationSequence, const Tween::Handle& tween,
                     AnimationSequenceStep::AddType how, float insertTime) {
    Tween::Sequence timeline = animationSequence.sequence();
    switch (how) {
    case AnimationSequenceStep::AddType::Append: timeline.Add(tween); break;
    case AnimationSequenceStep::AddType::Join: timeline.AddAlongside(tween); break;
    case AnimationSequenceStep::AddType::Insert: timeline.AddAt(insertTime, tween); break;
    }
}

// Builds the tween from the object's present value to the step's end. Returns an empty handle when
// there is nothing to animate, and in that case nothing is written to the object either.
template <class T, class V>
Tween::Handle AnimationSequenceStepValue<T, V>::GetTween(AnimationSequence& sequence) {
    T* object = Animated(sequence);
    if (!object) return {};
    const T* target = this->_target.get();
    // A step told to aim at another object that is not there is skipped.
    if (this->_isUseTarget && !target) return {};

    // Read before the write below, because the relative end and the speed-based length both depend
    // on the value the previous step left.
    V start = Read(*object);
    V given = this->_isUseTarget ? Read(*target) : _value;
    // A target's value is taken as it stands and _relative is then ignored. Without a target, a
    // start of 2 and a _value of 3 end at 5 when relative and at 3 when not.
    V end = this->_isUseTarget ? given : (this->_relative ? Plus(start, _value) : _value);
    // With _isSpeedBased the same field holds units per second: alpha going from 0.2 to 1.0 at 2
    // takes 0.8 / 2 = 0.4 seconds. A speed of 0 or less gives length 0 instead of a division by
    // zero.
    float length = this->_duration;
    // The distance is measured to the given value even for a relative step,
    // as the step's authors expect its speed to be read.
    if (this->_isSpeedBased) length = this->_duration > 0 ? Distance(given, start) / this->_duration : 0;

    // Made while the object still holds its start value; only then is the end written.
    Tween::Handle tween = Make(*object, end, length);
    // The next step starts from here.
    Write(*object, end);
    return tween;
}

// Gives a zero-length tween to the value the object holds at this moment. Requested after GetTween
// it would capture the step's end, since GetTween has already written that to the object.
template <class T, class V>
Tween::Handle AnimationSequenceStepValue<T, V>::GetResetTween(AnimationSequence& sequence) {
    T* object = Animated(sequence);
    if (!object) return {};
    return Make(*object, Read(*object), 0);
}

template <class T, class V>
std::string AnimationSequenceStepValue<T, V>::displayName() const {
    std::string who = this->_isSelf ? "self" : (this->_owner ? Engine::TypeDisplayName(typeid(T)) : "none");
    return who + ": " + kind();
}

// The template's members are defined in this source file, so other files can link only against the
// pairs instantiated here. A step for a new component or value type needs its own line, and a Plus
// overload if the value type is new.
template class AnimationSequenceStepValue<Engine::CanvasGroup, float>;
template class AnimationSequenceStepValue<Engine::UiGraphic, Engine::Color>;
template class AnimationSequenceStepValue<Engine::RectTransform, Engine::Vec3>;
template class AnimationSequenceStepValue<Engine::Transform, Engine::Vec3>;

// Canvas group alpha.
Engine::CanvasGroup* AnimationSequenceStepCanvasGroup::Own(AnimationSequence& sequence) {
    // Null when the sequence has no scene object. The group is looked up on every call rather than
    // remembered.
    return sequence.sceneObject() ? sequence.sceneObject()->GetComponent<Engine::CanvasGroup>() : nullptr;
}
float AnimationSequenceStepCanvasGroup::Distance(const float& a, const float& b) const { return std::fabs(a - b); }
Tween::Handle AnimationSequenceStepCanvasGroup::Make(Engine::CanvasGroup& g, const float& end, float length) const {
    return Tween::Fade(Engine::Handle<Engine::CanvasGroup>(&g), end, length);
}

// Graphic colour.
Engine::UiGraphic* AnimationSequenceStepGraphicColor::Own(AnimationSequence& sequence) { return sequence.graphic(); }
float AnimationSequenceStepGraphicColor::Distance(const Engine::Color& a, const Engine::Color& b) const {
    return std::fabs((a.r + a.g + a.b + a.a) - (b.r + b.g + b.b + b.a));
}
Tween::Handle AnimationSequenceStepGraphicColor::Make(Engine::UiGraphic& g, const Engine::Color& end, float length) const {
    return Tween::Recolor(Engine::Handle<Engine::UiGraphic>(&g), end, length);
}

// Anchored position (x, y).
void AnimationSequenceStepRectTransformAnchorPos::BindFields(Engine::FieldVisitor& v) {
    AnimationSequenceStepRectTransform::BindFields(v);
    v.Field("_snapping", _snapping);
}
Engine::RectTransform* AnimationSequenceStepRectTransformAnchorPos::Own(AnimationSequence& sequence) {
    return sequence.rectTransform();
}
// The template works on Vec3, so the 2D position travels with z set to 0 and Write drops z again.
Engine::Vec3 AnimationSequenceStepRectTransformAnchorPos::Read(const Engine::RectTransform& rt) const {
    Engine::Vec2 p = rt.anchoredPosition();
    return {p.x, p.y, 0};
}
void AnimationSequenceStepRectTransformAnchorPos::Write(Engine::RectTransform& rt, const Engine::Vec3& v) const {
    rt.SetAnchoredPosition({v.x, v.y});
}
// z is left out: from (0, 0) to (3, 4) is 5 units, so at a speed of 10 the step takes 0.5 seconds.
float AnimationSequenceStepRectTransformAnchorPos::Distance(const Engine::Vec3& a, const Engine::Vec3& b) const {
    return std::hypot(a.x - b.x, a.y - b.y);
}
Tween::Handle AnimationSequenceStepRectTransformAnchorPos::Make(Engine::RectTransform& rt, const Engine::Vec3& end,
                                                                float length) const {
    return Tween::MoveAnchored(Engine::Handle<Engine::RectTransform>(&rt), {end.x, end.y}, length).SetSnapping(_snapping);
}

// Anchored position (x, y, z).
void AnimationSequenceStepRectTransformAnchorPos3D::BindFields(Engine::FieldVisitor& v) {
    AnimationSequenceStepRectTransform::BindFields(v);
    v.Field("_snapping", _snapping);
}
Engine::RectTransform* AnimationSequenceStepRectTransformAnchorPos3D::Own(AnimationSequence& sequence) {
    return sequence.rectTransform();
}
Tween::Handle AnimationSequenceStepRectTransformAnchorPos3D::Make(Engine::RectTransform& rt, const Engine::Vec3& end,
                                                                  float length) const {
    // To is given the getter and setter that include z, so depth is animated together with x and
    // y.
    return Tween::To(Engine::Handle<Engine::RectTransform>(&rt), &Engine::RectTransform::anchoredPositionAndZ,
                     &Engine::RectTransform::SetAnchoredPositionAndZ, end, length)
        .SetSnapping(_snapping);
}

// Local position.
void AnimationSequenceStepTransformMove::BindFields(Engine::FieldVisitor& v) {
    AnimationSequenceStepTransform::BindFields(v);
    v.Field("_snapping", _snapping);
}
Engine::Transform* AnimationSequenceStepTransformMove::Own(AnimationSequence& sequence) { return sequence.transform(); }
Tween::Handle AnimationSequenceStepTransformMove::Make(Engine::Transform& t, const Engine::Vec3& end, float length) const {
    return Tween::MoveLocal(Engine::Handle<Engine::Transform>(&t), end, length).SetSnapping(_snapping);
}

// Local Euler angles.
void AnimationSequenceStepTransformRotate::BindFields(Engine::FieldVisitor& v) {
    AnimationSequenceStepTransform::BindFields(v);
    v.Field("_rotateMode", _rotateMode, ANGLE_NAMES);
}
Engine::Transform* AnimationSequenceStepTransformRotate::Own(AnimationSequence& sequence) { return sequence.transform(); }
// The result is in degrees, so a speed-based turn runs in degrees per second: (90, 0, 0) and (0,
// 90, 0) have a dot product of 0, which gives 90 degrees, and at a speed of 45 that takes 2
// seconds.
float AnimationSequenceStepTransformRotate::Distance(const Engine::Vec3& a, const Engine::Vec3& b) const {
    // The angle between the two triples taken as vectors; from or to no
    // rotation at all there is no angle, so no time.
    float lengths = a.Length() * b.Length();
    // This also keeps a zero product of lengths out of the division that follows.
    if (lengths < 1e-15f) return 0;
    float cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / lengths;
    // Rounding can push the cosine of two parallel triples just past 1, where acos returns NaN, so
    // it is clamped first. The factor turns radians into degrees.
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 57.29578f;
}
Tween::Handle AnimationSequenceStepTransformRotate::Make(Engine::Transform& t, const Engine::Vec3& end, float length) const {
    return Tween::RotateLocal(Engine::Handle<Engine::Transform>(&t), end, length, _rotateMode);
}

// Local scale.
Engine::Transform* AnimationSequenceStepTransformScale::Own(AnimationSequence& sequence) { return sequence.transform(); }
Tween::Handle AnimationSequenceStepTransformScale::Make(Engine::Transform& t, const Engine::Vec3& end, float length) const {
    return Tween::Scale(Engine::Handle<Engine::Transform>(&t), end, length);
}

// Interval.
std::string AnimationSequenceStepInterval::displayName() const { return "interval " + std::to_string(_duration) + " s"; }
void AnimationSequenceStepInterval::AddToSequence(AnimationSequence& animationSequence) {
    animationSequence.sequence().AddPause(_duration);
}

// Callback.
std::string AnimationSequenceStepCallback::displayName() const {
    // std::to_string prints six decimals, so a time of 1.5 reads "callback at 1.500000 s".
    return _isInserted ? "callback at " + std::to_string(_insertTime) + " s" : "callback";
}
void AnimationSequenceStepCallback::AddToSequence(AnimationSequence& animationSequence) {
    // The step lives as long as the component, which kills its timeline when
    // it goes; the call cannot outlive this step.
    auto raise = [this] { _callback.Invoke(); };
    // A negative time is moved to 0, so -0.5 fires at the very start. Without _isInserted the
    // stored time is not used at all.
    if (_isInserted) animationSequence.sequence().AddCallAt(std::max(0.0f, _insertTime), raise);
    else animationSequence.sequence().AddCall(raise);
}
void AnimationSequenceStepCallback::BindFields(Engine::FieldVisitor& v) {
    v.Field("_isInserted", _isInserted);
    v.Field("_insertTime", _insertTime);
    v.Field("_callback", _callback);
}

}  // namespace Korvel::Framework
