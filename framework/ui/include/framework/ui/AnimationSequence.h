#pragma once

#include <memory>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"
#include "framework/core/MonoCached.h"
#include "framework/ui/AnimationSequenceStep.h"
#include "tween/Options.h"
#include "tween/Sequence.h"

namespace Korvel::Framework {

// What enabling and disabling do; flags, any combination (0: nothing).
struct ActionOnEnable {
    static constexpr int None = 0, Construct = 2, Restart = 4, Play = 8, All = 14;
};
struct ActionOnDisable {
    static constexpr int None = 0, Kill = 2;
};

// A designer's list of steps turned into one timeline when the component is
// enabled. Each step starts from where the steps before it leave their object,
// because building a step moves its object to the step's end at once.
//
// Authored fields: "_steps" (entries name their step type), "_isAutoKill",
// "_actionOnEnable" (None, Construct, Restart, Play, All, or the flags' sum),
// "_actionOnDisable" (None, Kill), "_loopCount", "_loopType",
// "_updateType", "_isIndependentUpdate".
class AnimationSequence : public MonoCached {
    ENGINE_COMPONENT(Korvel.Framework.AnimationSequence)

    AnimationSequence() = default;

    // The current timeline; empty before the first build and after a kill.
    Tween::Sequence sequence() const { return _sequence; }
    // Resumes the timeline, if there is one.
    void Play();
    // From the beginning, delay included, if there is one.
    void Restart();
    // Builds the timeline unless the current one is still alive.
    void Construct();

    Engine::RectTransform* rectTransform();
    Engine::UiGraphic* graphic();

    std::vector<std::unique_ptr<AnimationSequenceStep>>& steps() { return _steps; }
    void SetActionOnEnable(int flags) { _actionOnEnable = flags; }
    void SetActionOnDisable(int flags) { _actionOnDisable = flags; }
    void SetAutoKill(bool autoKill) { _isAutoKill = autoKill; }
    void SetLoops(int count, Tween::LoopStyle style) { _loopCount = count; _loopType = style; }
    void SetIndependentUpdate(bool realTime) { _isIndependentUpdate = realTime; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroying() override;

private:
    std::vector<std::unique_ptr<AnimationSequenceStep>> _steps;
    bool _isAutoKill = true;
    int _actionOnEnable = ActionOnEnable::Construct;
    int _actionOnDisable = ActionOnDisable::None;
    int _loopCount = 0;
    Tween::LoopStyle _loopType = Tween::LoopStyle::Restart;
    Tween::UpdateStage _updateType = Tween::UpdateStage::Frame;
    bool _isIndependentUpdate = false;
    Tween::Sequence _sequence;
    Engine::Handle<Engine::RectTransform> _rectTransform;
    Engine::Handle<Engine::UiGraphic> _graphic;
};

// Registers the sequence component and every step type.
void RegisterAnimationSequenceTypes();

}  // namespace Korvel::Framework
