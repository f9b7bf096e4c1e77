/*
 * Holds a version text on the singleton and sets the target frame rate at creation. Without an
 * instance, reading gives an empty string and writing does nothing.
 */
#include "game/shell/GameSingleton.h"

#include "engine/Application.h"
#include "engine/Time.h"

namespace Game {

std::string GameSingleton::IsNewVersion() {
    GameSingleton* self = instance();
    return self ? self->_isNewVersion : std::string();
}

void GameSingleton::SetIsNewVersion(std::string version) {
    if (GameSingleton* self = instance()) self->_isNewVersion = std::move(version);
}

void GameSingleton::OnSingletonCreated() {
    Engine::Time::SetTargetFrameRate(TARGET_FRAME_RATE);
}

void GameSingleton::OnFirstFrame() {
    // Replaces any text set before the first frame.
    _isNewVersion = Engine::Application::version();
}

}  // namespace Game
