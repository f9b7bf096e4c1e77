#pragma once

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "framework/core/MonoCached.h"
#include "framework/core/StateMachine.h"
#include "tween/Handle.h"

namespace Korvel::Framework {

// Changes the scene behind a full-screen cover: the "FadeIn" clip covers the
// screen while the next scene loads with its activation held back; once the
// cover has been up for the fade-in and load durations (real time) the scene
// is let in, and the "FadeOut" clip uncovers it. The clips play at the speeds
// that make them last KFactory's durations. One loader, made from the
// transition template by SceneLoaderHelper, serves the app and lives across
// scene changes; it hides itself while idle.
class SceneLoader : public MonoCached {
    ENGINE_COMPONENT(Korvel.Framework.SceneLoader)

    enum class State { Idle = 0, FadeIn = 1, Loading = 2, FadeOut = 3 };

    static constexpr const char* s_fadeIn = "FadeIn";
    static constexpr const char* s_fadeOut = "FadeOut";

    // One-time set-up after the loader object is made.
    void Construct();
    // Starts a transition to that build index; ignored while one runs.
    void Load(int sceneIndex);
    void Reload();

    State state() const;
    float fadeInAnimSpeed() const { return _fadeInAnimSpeed; }
    float fadeOutAnimSpeed() const { return _fadeOutAnimSpeed; }
    Engine::Animator* animator() const { return _animator.get(); }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroying() override;

private:
    void FadeInStart();
    void LoadingUpdate();
    void FadeOutStart();
    void KillTween();

    float _fadeInAnimSpeed = 0;
    float _fadeOutAnimSpeed = 0;
    int _sceneIndex = 0;
    std::shared_ptr<Engine::SceneLoadOperation> _sceneAsync;
    Engine::Handle<Engine::Animator> _animator;
    std::unique_ptr<StateMachine<State>> _stateMachine;
    Tween::Handle _tween;
};

const char* ToString(SceneLoader::State state);

}  // namespace Korvel::Framework
