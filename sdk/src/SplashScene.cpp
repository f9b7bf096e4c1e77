/*
 * Keeps the splash up until two flags are set: one once InitOnStartup has returned, the other
 * after timeLoading game seconds. OnFrame then loads the game scene, so timeLoading is a minimum.
 */
#include "sdk/SplashScene.h"

#include "engine/FieldVisitor.h"
#include "engine/Scene.h"
#include "framework/ui/SceneLoaderHelper.h"
#include "sdk/KorvelSdk.h"

namespace Korvel {

void SplashScene::BindFields(Engine::FieldVisitor& v) {
    Component::BindFields(v);
    v.Field("timeLoading", timeLoading);
    v.Field("behindTransition", behindTransition);
}

void SplashScene::OnFirstFrame() {
    StartRoutine(DelayToLoading());
    GameInit();
}

void SplashScene::GameInit() {
    KorvelSdk::InitOnStartup();
    _initComplete = true;
}

Engine::Routine SplashScene::DelayToLoading() {
    co_await Engine::WaitGameSeconds(timeLoading);
    _loadingComplete = true;
}

void SplashScene::OnFrame() {
    if (!_loadingComplete || !_initComplete) return;
    // Cleared before the load is requested, so later frames do not start it again.
    _loadingComplete = false;
    _initComplete = false;
    if (behindTransition) Framework::SceneLoaderHelper::Load(GAME_SCENE_INDEX);
    else Engine::Scenes::LoadAsync(GAME_SCENE_INDEX);
}

}  // namespace Korvel
