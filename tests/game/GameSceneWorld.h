#pragma once
// A clean world for tests that load the real game scene in this process: what
// a fresh process would start from, and what a finished run leaves behind.

#include <filesystem>

#include "engine/App.h"
#include "engine/Content.h"
#include "engine/DataFolder.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "framework/core/MonoCallback.h"
#include "game/CharacterManager.h"
#include "game/GameContentTypes.h"
#include "game/GameManager.h"
#include "game/Loading.h"
#include "game/TutorialManager.h"
#include "game/shell/DataItemAds.h"
#include "game/shell/DataTutorial.h"
#include "sdk/KorvelAdsSdk.h"
#include "sdk/KorvelConfig.h"
#include "sdk/KorvelSdk.h"
#include "tween/Tween.h"

namespace GameSceneWorld {

// The process-wide state a run of the game scene keeps: singletons, data
// blocks and the SDK's statics.
inline void ResetStatics() {
    Korvel::Framework::MonoCallback::ResetForTests();
    Game::DataTutorial::ResetForTests();
    Game::DataItemAds::ResetForTests();
    GameManager::ResetForTests();
    CharacterManager::ResetForTests();
    Loading::ResetForTests();
    TutorialManager::ResetForTests();
    Korvel::KorvelConfig::ResetForTests();
    Korvel::KorvelSdk::ResetForTests();
    Korvel::KorvelAdsSdk::ResetForTests();
}

// A fresh data folder at `dir` and every type the game's main() registers.
// Returns the content root to give back to End.
inline std::filesystem::path Begin(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engine::Log::SetFileEnabled(false);
    std::filesystem::path oldRoot = Engine::Content::root();
    Engine::World::instance().Reset();
    Tween::Reset();
    Engine::InputFeed::Reset();
    Engine::EventSystem::ResetPointers();
    Engine::DataFolder::SetOverride(dir.string());
    Engine::StoredSettings::ReloadForTests();
    ResetStatics();
    Engine::App::RegisterEngineTypes();
    RegisterGameContentTypes();
    return oldRoot;
}

// After the app has shut down: nothing of the run is left for the next test.
inline void End(const std::filesystem::path& dir, const std::filesystem::path& oldRoot) {
    Tween::Reset();
    Engine::World::instance().Reset();
    Engine::InputFeed::Reset();
    Engine::EventSystem::ResetPointers();
    ResetStatics();
    Engine::DataFolder::ResetForTests();
    Engine::Content::SetRoot(oldRoot);
    Engine::Log::SetFileEnabled(true);
    std::filesystem::remove_all(dir);
}

}  // namespace GameSceneWorld
