/*
 * Passes engine callbacks on to the event members, so that other code can subscribe to frame,
 * pause, focus, quit and scene changes. The handlers skip events that are empty. Scene changes
 * arrive through a listener instead, which exists only once OnSingletonCreated has run.
 */
#include "framework/core/MonoCallback.h"

namespace Korvel::Framework {

void MonoCallback::OnSingletonCreated() {
    // The result of Listen is kept in a member so that it outlives this call.
    _sceneChange = Engine::Scenes::activeSceneChanged().Listen(this, &MonoCallback::ActiveSceneChanged);
}

void MonoCallback::OnSingletonQuit() {
    if (!eventApplicationQuit.empty()) eventApplicationQuit.Invoke();
}

void MonoCallback::OnFrame() {
    if (!eventUpdate.empty()) eventUpdate.Invoke();
}

void MonoCallback::OnLateFrame() {
    if (!eventLateUpdate.empty()) eventLateUpdate.Invoke();
}

void MonoCallback::OnFixedStep() {
    if (!eventFixedUpdate.empty()) eventFixedUpdate.Invoke();
}

void MonoCallback::OnAppPause(bool paused) {
    if (!eventApplicationPause.empty()) eventApplicationPause.Invoke(paused);
}

void MonoCallback::OnAppFocus(bool focused) {
    if (!eventApplicationFocus.empty()) eventApplicationFocus.Invoke(focused);
}

void MonoCallback::ActiveSceneChanged(Engine::Scene previous, Engine::Scene next) {
    if (!eventActiveSceneChanged.empty()) eventActiveSceneChanged.Invoke(previous, next);
}

}  // namespace Korvel::Framework
