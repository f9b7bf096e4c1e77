/*
 * Builds a tween timeline from a list of authored steps and drives it from the component's enable,
 * disable and destroy hooks. Construct makes the timeline held in _sequence; Play and Restart act
 * on it, so neither has an effect until one exists. Flag bits choose what enabling and disabling
 * do, and the same three methods are registered as named operations.
 */
#include "framework/ui/AnimationSequence.h"

#include "engine/Operations.h"
#include "engine/SceneObject.h"
#include "framework/ui/AnimationSequenceSteps.h"

namespace Korvel::Framework {

namespace {
constexpr Engine::EnumEntry ON_ENABLE_NAMES[] = {{"None", ActionOnEnable::None},
                                                 {"Construct", ActionOnEnable::Construct},
                                                 {"Restart", ActionOnEnable::Restart},
                                                 {"Play", ActionOnEnable::Play},
                                                 {"All", ActionOnEnable::All}};
constexpr Engine::EnumEntry ON_DISABLE_NAMES[] = {{"None", ActionOnDisable::None}, {"Kill", ActionOnDisable::Kill}};
}  // namespace

// The order matters: Construct has to fill _sequence before the other two test it. With the Play
// bit alone and no timeline built earlier, Play finds an empty handle and nothing runs.
void AnimationSequence::OnEnabled() {
    if (_actionOnEnable & ActionOnEnable::Construct) Construct();
    if (_actionOnEnable & ActionOnEnable::Restart) Restart();
    if (_actionOnEnable & ActionOnEnable::Play) Play();
}

// Without the Kill bit the timeline is left alone, and a later Construct keeps it if it is still
// active. After a kill, Construct builds a new one.
void AnimationSequence::OnDisabled() {
    if ((_actionOnDisable & ActionOnDisable::Kill) && _sequence) _sequence.Kill();
}

void AnimationSequence::OnDestroying() {
    _sequence.Kill();
}

void AnimationSequence::Construct() {
    // A kept timeline (no auto-kill) is replayed, not rebuilt: rebuilding
    // would start from wherever the last run left the objects.
    if (_sequence.isActive()) return;
    _sequence.Kill();
    _sequence = Tween::NewSequence();
    // Steps add themselves in list order, and empty entries are skipped.
    for (auto& step : _steps)
        if (step) step->AddToSequence(*this);
    // The settings are put on the timeline only here, so a field changed later has no effect until
    // Construct builds again.
    _sequence.SetKillOnCompletion(_isAutoKill)
        .SetLoopCount(_loopCount, _loopType)
        .SetUpdateStage(_updateType)
        .SetClock(_isIndependentUpdate ? Tween::Clock::Real : Tween::Clock::Game);
}

void AnimationSequence::Play() {
    if (_sequence) _sequence.Play();
}

void AnimationSequence::Restart() {
    if (_sequence) _sequence.Restart(true);
}

// Looked up on first use and then kept. While the handle is empty, each call tries again, so the
// result can be null; graphic() works the same way.
Engine::RectTransform* AnimationSequence::rectTransform() {
    if (!_rectTransform && sceneObject()) _rectTransform = Engine::RectTransform::Of(sceneObject());
    return _rectTransform.get();
}

Engine::UiGraphic* AnimationSequence::graphic() {
    if (!_graphic && sceneObject()) _graphic = sceneObject()->GetComponent<Engine::UiGraphic>();
    return _graphic.get();
}

void AnimationSequence::BindFields(Engine::FieldVisitor& v) {
    v.Field("_steps", _steps);
    v.Field("_isAutoKill", _isAutoKill);
    v.Enum("_actionOnEnable", _actionOnEnable, ON_ENABLE_NAMES);
    v.Enum("_actionOnDisable", _actionOnDisable, ON_DISABLE_NAMES);
    v.Field("_loopCount", _loopCount);
    v.Field("_loopType", _loopType, LOOP_NAMES);
    v.Field("_updateType", _updateType, UPDATE_NAMES);
    v.Field("_isIndependentUpdate", _isIndependentUpdate);
}

void RegisterAnimationSequenceTypes() {
    Engine::ComponentRegistry::Register<AnimationSequence>();
    Engine::ContentRecords::Register<AnimationSequenceStepCanvasGroup>();
    Engine::ContentRecords::Register<AnimationSequenceStepGraphicColor>();
    Engine::ContentRecords::Register<AnimationSequenceStepRectTransformAnchorPos>();
    Engine::ContentRecords::Register<AnimationSequenceStepRectTransformAnchorPos3D>();
    Engine::ContentRecords::Register<AnimationSequenceStepTransformMove>();
    Engine::ContentRecords::Register<AnimationSequenceStepTransformRotate>();
    Engine::ContentRecords::Register<AnimationSequenceStepTransformScale>();
    Engine::ContentRecords::Register<AnimationSequenceStepInterval>();
    Engine::ContentRecords::Register<AnimationSequenceStepCallback>();
    Engine::Operations::Register<AnimationSequence>("Play", &AnimationSequence::Play);
    Engine::Operations::Register<AnimationSequence>("Restart", &AnimationSequence::Restart);
    Engine::Operations::Register<AnimationSequence>("Construct", &AnimationSequence::Construct);
}

}  // namespace Korvel::Framework
