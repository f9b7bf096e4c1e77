#include "framework/core/MonoCallback.h"

namespace Korvel::Framework {

namespace {
using SceneChange = Engine::Listener<Engine::Scene, Engine::Scene>;
}  // namespace

void MonoCallback::OnCreated() {
    MonoSingleton::OnCreated();
    Engine::Scenes::activeSceneChanged().Add(SceneChange::Bind(this, &MonoCallback::ActiveSceneChanged));
}

void MonoCallback::OnDestroying() {
    MonoSingleton::OnDestroying();
    Engine::Scenes::activeSceneChanged().Remove(SceneChange::Bind(this, &MonoCallback::ActiveSceneChanged));
}

void MonoCallback::OnAppQuit() {
    MonoSingleton::OnAppQuit();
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
