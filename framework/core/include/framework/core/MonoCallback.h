#pragma once

#include "engine/ComponentRegistry.h"
#include "engine/Listener.h"
#include "engine/Scene.h"
#include "framework/core/MonoSingleton.h"

namespace Korvel::Framework {

// The lifecycle hub: one component, kept across scene changes, that passes the
// engine's per-frame, pause, focus, quit and scene-change callbacks on to any
// object through the lists below. Each subscriber removes its own listener;
// the hub never clears them. Invocation happens on the main thread; adding and
// removing are safe from any thread.
class MonoCallback : public MonoSingleton<MonoCallback> {
    ENGINE_COMPONENT(Korvel.Framework.MonoCallback)

    Engine::ListenerList<> eventUpdate;
    Engine::ListenerList<> eventLateUpdate;
    // Runs after instance() has become empty: its listeners must not read it.
    Engine::ListenerList<> eventApplicationQuit;
    // true when the app goes to the background, false when it comes back.
    Engine::ListenerList<bool> eventApplicationPause;
    // true when the app gains focus, false when it loses it.
    Engine::ListenerList<bool> eventApplicationFocus;
    Engine::ListenerList<> eventFixedUpdate;
    // (previous scene, new active scene)
    Engine::ListenerList<Engine::Scene, Engine::Scene> eventActiveSceneChanged;

protected:
    void OnSingletonCreated() override;
    void OnSingletonQuit() override;

    void OnFrame() override;
    void OnLateFrame() override;
    void OnFixedStep() override;
    void OnAppPause(bool paused) override;
    void OnAppFocus(bool focused) override;

private:
    void ActiveSceneChanged(Engine::Scene previous, Engine::Scene next);

    // Ends with the hub: a destroyed hub forwards no more scene changes.
    Engine::Subscription _sceneChange;
};

}  // namespace Korvel::Framework
