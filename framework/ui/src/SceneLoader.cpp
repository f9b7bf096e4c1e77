/*
 * Changes scene behind an animated cover, moving from Idle through FadeIn, Loading and FadeOut
 * back to Idle. Timers end the two fades, while Loading ends when a per-frame check finds the load
 * done. One tween slot holds the timer of the current fade. The object is active only during a
 * transition, and a request made while one is running is dropped.
 */
#include "framework/ui/SceneLoader.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "framework/ui/KFactory.h"
#include "tween/DelayedCall.h"

namespace Korvel::Framework {

const char* ToString(SceneLoader::State state) {
    switch (state) {
        case SceneLoader::State::Idle: return "Idle";
        case SceneLoader::State::FadeIn: return "FadeIn";
        case SceneLoader::State::Loading: return "Loading";
        case SceneLoader::State::FadeOut: return "FadeOut";
    }
    return "?";
}

// Finds the animator, works out the clip speeds and builds the state machine. Load calls it if
// nobody has yet, since everything past that point needs the machine.
void SceneLoader::Construct() {
    _animator = gameObjectCached()->GetComponentInChildren<Engine::Animator>(true);
    if (Engine::Animator* animator = _animator.get())
        if (const Engine::AnimatorController* controller = animator->controller.get())
            for (const Engine::AnimatorClip& clip : controller->clips) {
                // A duration of 0 asks for the clip at once: its end is shown
                // on the next frame rather than dividing by zero.
                auto speedFor = [&](float duration) { return duration > 0 ? clip.length / duration : 1e6f; };
                // The speed makes the clip last the configured time: a 1 second clip for a 0.5
                // second fade plays at 2. Clips with other names are passed over.
                if (clip.name == s_fadeIn) _fadeInAnimSpeed = speedFor(KFactory::sceneTransitionFadeInDuration());
                else if (clip.name == s_fadeOut) _fadeOutAnimSpeed = speedFor(KFactory::sceneTransitionFadeOutDuration());
            }

    _stateMachine = std::make_unique<StateMachine<State>>();
    _stateMachine->AddState(State::FadeIn, [this] { FadeInStart(); });
    _stateMachine->AddState(State::Loading, {}, [this] { LoadingUpdate(); });
    _stateMachine->AddState(State::FadeOut, [this] { FadeOutStart(); });
    _stateMachine->AddState(State::Idle);
    _stateMachine->SetCurrentState(State::Idle);
}

// Reports Idle before Construct has run, which OnFirstFrame relies on when it decides whether to
// hide.
SceneLoader::State SceneLoader::state() const {
    return _stateMachine ? _stateMachine->CurrentState() : State::Idle;
}

void SceneLoader::Load(int sceneIndex) {
    if (!_stateMachine) Construct();
    if (_stateMachine->CurrentState() != State::Idle) return;
    // Checked before leaving Idle: a load that cannot start would otherwise
    // leave the cover up for good.
    if (sceneIndex < 0 || sceneIndex >= Engine::Scenes::sceneCountInBuildList()) {
        Engine::Log::Error("scene loader: no scene with build index " + std::to_string(sceneIndex));
        return;
    }
    // An idle loader is inactive, so it has to be shown before the fade can play.
    gameObjectCached()->SetActive(true);
    // Stored before the state change, because FadeInStart reads it to begin the load.
    _sceneIndex = sceneIndex;
    _stateMachine->SetCurrentState(State::FadeIn);
}

void SceneLoader::Reload() { Load(Engine::Scenes::active().buildIndex()); }

void SceneLoader::FadeInStart() {
    _sceneAsync = Engine::Scenes::LoadAsync(_sceneIndex);
    // Loading starts under cover of the fade, but activation is held back so the new scene does
    // not appear before the cover is up.
    _sceneAsync->SetAllowSceneActivation(false);
    if (Engine::Animator* animator = _animator.get()) animator->Play(s_fadeIn, _fadeInAnimSpeed);
    KillTween();
    Engine::Handle<SceneLoader> self(this);
    // A fade of 0.5 and a load duration of 1 hold activation back for 1.5 seconds, even if the
    // data is ready sooner.
    _tween = Tween::DelayedCall(
                 KFactory::sceneTransitionFadeInDuration() + KFactory::sceneTransitionLoadDuration(),
                 [self] {
                     SceneLoader* me = self.get();
                     if (!me) return;
                     me->_stateMachine->SetCurrentState(State::Loading);
                     if (me->_sceneAsync) me->_sceneAsync->SetAllowSceneActivation(true);
                 },
                 Tween::Clock::Real)
                 .StopWith(this);
}

// There is no time limit here: the cover stays until the operation reports that it is done.
void SceneLoader::LoadingUpdate() {
    if (_sceneAsync && _sceneAsync->isDone()) _stateMachine->SetCurrentState(State::FadeOut);
}

void SceneLoader::FadeOutStart() {
    // The finished operation is dropped so the next transition starts with its own.
    _sceneAsync.reset();
    if (Engine::Animator* animator = _animator.get()) animator->Play(s_fadeOut, _fadeOutAnimSpeed);
    KillTween();
    Engine::Handle<SceneLoader> self(this);
    _tween = Tween::DelayedCall(
                 KFactory::sceneTransitionFadeOutDuration(),
                 [self] {
                     SceneLoader* me = self.get();
                     if (!me) return;
                     // From here a new Load is accepted; it shows the object again itself.
                     me->_stateMachine->SetCurrentState(State::Idle);
                     me->gameObjectCached()->SetActive(false);
                 },
                 Tween::Clock::Real)
                 .StopWith(this);
}

void SceneLoader::OnFirstFrame() {
    // The helper starts the first transition in the same call that makes the
    // loader, before this hook: only an idle loader hides.
    if (state() == State::Idle) gameObjectCached()->SetActive(false);
}

// Frames may arrive before Construct has built the machine.
void SceneLoader::OnFrame() {
    if (_stateMachine) _stateMachine->Update();
}

void SceneLoader::KillTween() {
    _tween.Kill();
    _tween = Tween::Handle();
}

void SceneLoader::OnDestroying() {
    KillTween();
}

}  // namespace Korvel::Framework
