#pragma once

#include <string>

#include "engine/ContentRecord.h"
#include "engine/FieldVisitor.h"
#include "engine/Object.h"
#include "framework/ui/TweenSettingNames.h"
#include "tween/Handle.h"

namespace Korvel::Framework {

class AnimationSequence;

// One entry of an AnimationSequence's list; plain data, made from content by
// its type name.
class AnimationSequenceStep : public Engine::ContentRecord {
public:
    enum class AddType { Append = 0, Join = 1, Insert = 2 };

    // A label for editing tools: what the step animates and how.
    virtual std::string displayName() const = 0;
    // Puts this step on the sequence's timeline (which exists when called).
    virtual void AddToSequence(AnimationSequence& animationSequence) = 0;
};

inline constexpr Engine::EnumName<AnimationSequenceStep::AddType> ADD_TYPE_NAMES[] = {
    {"Append", AnimationSequenceStep::AddType::Append},
    {"Join", AnimationSequenceStep::AddType::Join},
    {"Insert", AnimationSequenceStep::AddType::Insert}};

// The base of the steps that animate an engine object of kind T: where the
// animation goes on the timeline and how it plays. On its own it builds nothing.
template <class T>
class AnimationSequenceStepAction : public AnimationSequenceStep {
public:
    // This step's animation, with the object already moved to its end value;
    // empty when there is nothing to animate.
    virtual Tween::Handle GetTween(AnimationSequence&) { return {}; }
    // A zero-length animation holding the object where it is (for previews).
    virtual Tween::Handle GetResetTween(AnimationSequence&) { return {}; }

    void AddToSequence(AnimationSequence& animationSequence) override;

    void BindFields(Engine::FieldVisitor& v) override {
        v.Field("_addType", _addType, ADD_TYPE_NAMES);
        v.Field("_insertTime", _insertTime);
        v.Field("_isSelf", _isSelf);
        v.Field("_owner", _owner);
        v.Field("_isSpeedBased", _isSpeedBased);
        v.Field("_duration", _duration);
        v.Field("_ease", _ease, EASE_NAMES);
        v.Field("_updateType", _updateType, UPDATE_NAMES);
        v.Field("_isIndependentUpdate", _isIndependentUpdate);
        v.Field("_loopTime", _loopTime);
        v.Field("_loopType", _loopType, LOOP_NAMES);
        v.Field("_target", _target);
        v.Field("_isUseTarget", _isUseTarget);
        v.Field("_relative", _relative);
    }

    AddType _addType = AddType::Append;
    float _insertTime = 0;
    bool _isSelf = true;
    Engine::Handle<T> _owner;
    bool _isSpeedBased = false;
    float _duration = 1;
    Tween::Ease _ease = Tween::Ease::Linear;
    Tween::UpdateStage _updateType = Tween::UpdateStage::Frame;
    bool _isIndependentUpdate = false;
    int _loopTime = 0;
    Tween::LoopStyle _loopType = Tween::LoopStyle::Restart;
    Engine::Handle<T> _target;
    bool _isUseTarget = false;
    bool _relative = false;
};

// Places a built animation on the timeline by `how`.
void PlaceOnTimeline(AnimationSequence& animationSequence, const Tween::Handle& tween,
                     AnimationSequenceStep::AddType how, float insertTime);

template <class T>
void AnimationSequenceStepAction<T>::AddToSequence(AnimationSequence& animationSequence) {
    Tween::Handle tween = GetTween(animationSequence);
    if (!tween) return;
    // Timing settings must be made before the tween joins the timeline.
    tween.SetEasing(_ease)
        .SetUpdateStage(_updateType)
        .SetClock(_isIndependentUpdate ? Tween::Clock::Real : Tween::Clock::Game)
        .SetLoopCount(_loopTime, _loopType);
    PlaceOnTimeline(animationSequence, tween, _addType, _insertTime);
}

}  // namespace Korvel::Framework
