#pragma once

#include <string>

#include "engine/ComponentRegistry.h"
#include "framework/core/MonoSingleton.h"

namespace Game {

// App-wide: holds the frame rate at 60 and remembers the app's version from
// its first frame on. Kept across scene changes.
class GameSingleton : public Korvel::Framework::MonoSingleton<GameSingleton> {
    ENGINE_COMPONENT(Game.GameSingleton)

public:
    static constexpr int TARGET_FRAME_RATE = 60;

    // Empty while there is no singleton (after the app began to quit).
    static std::string IsNewVersion();
    static void SetIsNewVersion(std::string version);

protected:
    void OnSingletonCreated() override;
    void OnFirstFrame() override;

private:
    std::string _isNewVersion;
};

// Kept across scene changes; holds nothing yet.
class ResourceManager : public Korvel::Framework::MonoSingleton<ResourceManager> {
    ENGINE_COMPONENT(Game.ResourceManager)
};

}  // namespace Game
