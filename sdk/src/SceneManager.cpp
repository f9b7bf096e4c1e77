/*
 * Tracks the current and previous scene names and loads scenes through a routine that clears
 * isChangeScene once the load completes.
 */
#include "sdk/SceneManager.h"

#include "engine/Scene.h"

namespace Korvel {

void SceneManager::OnCreated() {
    INSTANCE = this;
}

void SceneManager::ChangeScene(const std::string& scene) {
    isChangeScene = true;
    oldScene = currentScene;
    currentScene = scene;
    StartRoutine(StartChangeScene(currentScene));
}

void SceneManager::BackScene() {
    if (oldScene == currentScene) oldScene = SPLASH;
    // The copy matters: ChangeScene overwrites oldScene before reading its argument, so a
    // reference to oldScene would yield the current scene.
    ChangeScene(std::string(oldScene));
}

void SceneManager::ReloadScene() { StartRoutine(StartChangeScene(currentScene)); }

Engine::Routine SceneManager::StartChangeScene(std::string sceneName) {
    std::shared_ptr<Engine::SceneLoadOperation> load = Engine::Scenes::LoadAsync(sceneName);
    while (!load->isDone() || load->progress() < 1) co_await Engine::NextFixedStep();
    isChangeScene = false;
}

}  // namespace Korvel
