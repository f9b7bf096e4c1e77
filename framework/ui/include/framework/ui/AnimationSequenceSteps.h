/*
 * Declares the concrete steps an animation sequence can hold: value animations, pauses and
 * callbacks. A value step inherits its timing and placement from AnimationSequenceStepAction,
 * whose AddToSequence asks GetTween for the animation and puts it on the timeline. The value
 * template leaves to each concrete class how to find the object, read and write the value, measure
 * a distance and make the tween. Interval and callback steps animate no object, so they derive
 * from AnimationSequenceStep directly and add themselves.
 */
#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiGraphic.h"
#include "framework/ui/AnimationSequenceStep.h"
#include "tween/Options.h"

namespace Korvel::Framework {

// An animation step of one value V of a T: start from the object's value now,
// end at `_value` (added to the start when `_relative`) or at `_target`'s value
// (`_isUseTarget`); `_duration` is a length, or a speed in units per second.
template <class T, class V>
class AnimationSequenceStepValue : public AnimationSequenceStepAction<T> {
public:
    // The base class's AddToSequence calls this and skips the step when the result is empty. It
    // then sets easing, update stage, clock and loops on the returned tween, so those settings
    // need not be made here.
    Tween::Handle GetTween(AnimationSequence& sequence) override;
    Tween::Handle GetResetTween(AnimationSequence& sequence) override;
    // An override in a concrete step has to call this one as well, or the shared timing fields and
    // `_value` are not bound.
    void BindFields(Engine::FieldVisitor& v) override {
        AnimationSequenceStepAction<T>::BindFields(v);
        v.Field("_value", _value);
    }
    std::string displayName() const override;

    // An end value or an offset, depending on `_relative`: from a start of 0.25, a `_value` of 0.5
    // ends at 0.5, or at 0.75 when relative.
    V _value{};

protected:
    // The sequence's own object of kind T.
    virtual T* Own(AnimationSequence& sequence) = 0;
    // Read and Write must use the same property in the same space, so that writing back a value
    // just read leaves the object as it was.
    virtual V Read(const T& object) const = 0;
    virtual void Write(T& object, const V& value) const = 0;
    // How far apart two values are, for speed-based lengths.
    virtual float Distance(const V& a, const V& b) const = 0;
    // `length` is a time, not a speed: when speed-based, a distance of 300 at a `_duration` of 100
    // units per second lasts 3 seconds.
    virtual Tween::Handle Make(T& object, const V& end, float length) const = 0;
    virtual const char* kind() const = 0;

private:
    // `_owner` counts only when `_isSelf` is off, and the result is null if that handle is empty.
    // The `this->` is needed because the base class depends on T, and unqualified names are not
    // looked up there.
    T* Animated(AnimationSequence& sequence) { return this->_isSelf ? Own(sequence) : this->_owner.get(); }
};

class AnimationSequenceStepCanvasGroup final : public AnimationSequenceStepValue<Engine::CanvasGroup, float> {
    // Content picks the step by its type name, so renaming it breaks authored sequences that use
    // the old name.
    ENGINE_CONTENT_RECORD(Korvel.Framework.AnimationSequenceStepCanvasGroup)
protected:
    Engine::CanvasGroup* Own(AnimationSequence& sequence) override;
    // The alpha is taken straight from the group. The parameters of Write and Distance are `const
    // float&` because they must match the template's `const V&` exactly to override it.
    float Read(const Engine::CanvasGroup& g) const override { return g.alpha; }
    void Write(Engine::CanvasGroup& g, const float& v) const override { g.alpha = v; }
    float Distance(const float& a, const float& b) const override;
    Tween::Handle Make(Engine::CanvasGroup& g, const float& end, float length) const override;
    const char* kind() const override { return "canvas group alpha"; }
};

// Animates the colour as one value, so a step that should change a single channel still needs the
// others filled in to match the start.
class AnimationSequenceStepGraphicColor final : public AnimationSequenceStepValue<Engine::UiGraphic, Engine::Color> {
    ENGINE_CONTENT_RECORD(Korvel.Framework.AnimationSequenceStepGraphicColor)
protected:
    Engine::UiGraphic* Own(AnimationSequence& sequence) override;
    Engine::Color Read(const Engine::UiGraphic& g) const override { return g.color; }
    void Write(Engine::UiGraphic& g, const Engine::Color& v) const override { g.color = v; }
    float Distance(const Engine::Color& a, const Engine::Color& b) const override;
    Tween::Handle Make(Engine::UiGraphic& g, const Engine::Color& end, float length) const override;
    const char* kind() const override { return "graphic colour"; }
};

// The vector-valued bases.
using AnimationSequenceStepRectTransform = AnimationSequenceStepValue<Engine::RectTransform, Engine::Vec3>;
using AnimationSequenceStepTransform = AnimationSequenceStepValue<Engine::Transform, Engine::Vec3>;

// `_value` has three components here too, since both anchored-position steps share the same Vec3
// base.
class AnimationSequenceStepRectTransformAnchorPos final : public AnimationSequenceStepRectTransform {
    ENGINE_CONTENT_RECORD(Korvel.Framework.AnimationSequenceStepRectTransformAnchorPos)
    void BindFields(Engine::FieldVisitor& v) override;
    // Off unless authored. Each step with this flag declares its own, because the shared Vec3 base
    // has none.
    bool _snapping = false;

protected:
    Engine::RectTransform* Own(AnimationSequence& sequence) override;
    Engine::Vec3 Read(const Engine::RectTransform& rt) const override;
    void Write(Engine::RectTransform& rt, const Engine::Vec3& v) const override;
    float Distance(const Engine::Vec3& a, const Engine::Vec3& b) const override;
    Tween::Handle Make(Engine::RectTransform& rt, const Engine::Vec3& end, float length) const override;
    const char* kind() const override { return "anchored position"; }
};

class AnimationSequenceStepRectTransformAnchorPos3D final : public AnimationSequenceStepRectTransform {
    ENGINE_CONTENT_RECORD(Korvel.Framework.AnimationSequenceStepRectTransformAnchorPos3D)
    void BindFields(Engine::FieldVisitor& v) override;
    bool _snapping = false;

protected:
    Engine::RectTransform* Own(AnimationSequence& sequence) override;
    Engine::Vec3 Read(const Engine::RectTransform& rt) const override { return rt.anchoredPositionAndZ(); }
    void Write(Engine::RectTransform& rt, const Engine::Vec3& v) const override { rt.SetAnchoredPositionAndZ(v); }
    // Straight-line length over all three axes: from (0, 0, 0) to (3, 4, 12) it is 13, so a speed
    // of 6.5 takes 2 seconds. A change in z alone therefore takes time as well.
    float Distance(const Engine::Vec3& a, const Engine::Vec3& b) const override { return (a - b).Length(); }
    Tween::Handle Make(Engine::RectTransform& rt, const Engine::Vec3& end, float length) const override;
    const char* kind() const override { return "anchored position 3D"; }
};

// Works on the local position, so the end value is given in the parent's space and the motion
// follows the parent when it moves.
class AnimationSequenceStepTransformMove final : public AnimationSequenceStepTransform {
    ENGINE_CONTENT_RECORD(Korvel.Framework.AnimationSequenceStepTransformMove)
    void BindFields(Engine::FieldVisitor& v) override;
    bool _snapping = false;

protected:
    Engine::Transform* Own(AnimationSequence& sequence) override;
    Engine::Vec3 Read(const Engine::Transform& t) const override { return t.localPosition(); }
    void Write(Engine::Transform& t, const Engine::Vec3& v) const override { t.SetLocalPosition(v); }
    float Distance(const Engine::Vec3& a, const Engine::Vec3& b) const override { return (a - b).Length(); }
    Tween::Handle Make(Engine::Transform& t, const Engine::Vec3& end, float length) const override;
    const char* kind() const override { return "move"; }
};

class AnimationSequenceStepTransformRotate final : public AnimationSequenceStepTransform {
    ENGINE_CONTENT_RECORD(Korvel.Framework.AnimationSequenceStepTransformRotate)
    void BindFields(Engine::FieldVisitor& v) override;
    // The same end angles can be reached by different turns, so the way round is a setting of its
    // own and not part of `_value`.
    Tween::AngleMode _rotateMode = Tween::AngleMode::Shortest;

protected:
    Engine::Transform* Own(AnimationSequence& sequence) override;
    Engine::Vec3 Read(const Engine::Transform& t) const override { return t.localEulerAngles(); }
    void Write(Engine::Transform& t, const Engine::Vec3& v) const override { t.SetLocalEulerAngles(v); }
    float Distance(const Engine::Vec3& a, const Engine::Vec3& b) const override;
    Tween::Handle Make(Engine::Transform& t, const Engine::Vec3& end, float length) const override;
    const char* kind() const override { return "rotate"; }
};

// Adds no fields, so the inherited BindFields is enough. A relative step adds to the scale and
// does not multiply it: from 2, a `_value` of 1 ends at 3.
class AnimationSequenceStepTransformScale final : public AnimationSequenceStepTransform {
    ENGINE_CONTENT_RECORD(Korvel.Framework.AnimationSequenceStepTransformScale)

protected:
    Engine::Transform* Own(AnimationSequence& sequence) override;
    Engine::Vec3 Read(const Engine::Transform& t) const override { return t.localScale(); }
    void Write(Engine::Transform& t, const Engine::Vec3& v) const override { t.SetLocalScale(v); }
    float Distance(const Engine::Vec3& a, const Engine::Vec3& b) const override { return (a - b).Length(); }
    Tween::Handle Make(Engine::Transform& t, const Engine::Vec3& end, float length) const override;
    const char* kind() const override { return "scale"; }
};

// An empty pause of `_duration` seconds after everything before it.
class AnimationSequenceStepInterval final : public AnimationSequenceStep {
    ENGINE_CONTENT_RECORD(Korvel.Framework.AnimationSequenceStepInterval)
    std::string displayName() const override;
    void AddToSequence(AnimationSequence& animationSequence) override;
    void BindFields(Engine::FieldVisitor& v) override { v.Field("_duration", _duration); }
    // Starts at 0, so an unset interval adds no pause, while the animation steps default to a
    // length of 1.
    float _duration = 0;
};

// Raises `_callback` when the timeline passes its point: at `_insertTime`
// (`_isInserted`) or at the end of what comes before it.
class AnimationSequenceStepCallback final : public AnimationSequenceStep {
    ENGINE_CONTENT_RECORD(Korvel.Framework.AnimationSequenceStepCallback)
    std::string displayName() const override;
    void AddToSequence(AnimationSequence& animationSequence) override;
    void BindFields(Engine::FieldVisitor& v) override;
    // Chooses between the two placements; while it is false, `_insertTime` has no effect.
    bool _isInserted = false;
    float _insertTime = 0;
    Engine::UiEvent _callback;
};

}  // namespace Korvel::Framework
