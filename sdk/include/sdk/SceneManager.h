#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Korvel {

// The SDK's scene switcher with one step of history.
class SceneManager : public Engine::Component {
    ENGINE_COMPONENT(Korvel.SceneManager)

public:
    static constexpr const char* SPLASH = "Splash";
    static inline Engine::Handle<SceneManager> INSTANCE;

    std::string oldScene = SPLASH;
    std::string currentScene = SPLASH;
    // True while a switch is loading.
    bool isChangeScene = false;

    // Throws std::invalid_argument for a scene that is not in the build list.
    void ChangeScene(const std::string& scene);
    void BackScene();
    void ReloadScene();
    Engine::Routine StartChangeScene(std::string sceneName);

protected:
    void OnCreated() override;
};

}  // namespace Korvel
