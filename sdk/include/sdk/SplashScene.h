#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Routine.h"

namespace Korvel {

// The splash scene's component (build index 0): starts the SDK on its first
// frame, waits `timeLoading` seconds of game time and, once both are done,
// loads the game's first scene (build index 1), behind the scene transition
// when `behindTransition` is set. When start-up fails the splash stays.
class SplashScene : public Engine::Component {
    ENGINE_COMPONENT(Korvel.SplashScene)

public:
    static constexpr int GAME_SCENE_INDEX = 1;

    // Seconds of game time the splash shows at least.
    float timeLoading = 0;
    // Authored as "behindTransition": hand over behind the framework's scene
    // transition (its cover up before the game scene comes in) rather than
    // swapping the scenes straight away.
    bool behindTransition = false;

    // Runs the SDK start-up and marks it complete.
    void GameInit();
    Engine::Routine DelayToLoading();

    bool loadingComplete() const { return _loadingComplete; }
    bool initComplete() const { return _initComplete; }

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool _loadingComplete = false;
    bool _initComplete = false;
};

}  // namespace Korvel
