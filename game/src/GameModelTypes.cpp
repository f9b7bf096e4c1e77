/*
 * Puts CharacterManager and Game::FactoryConfig into the engine's component registry with one
 * call.
 */
#include "game/GameModelTypes.h"

#include "engine/ComponentRegistry.h"
#include "game/CharacterManager.h"
#include "game/FactoryConfig.h"

void RegisterGameModelTypes() {
    Engine::ComponentRegistry::Register<CharacterManager>();
    Engine::ComponentRegistry::Register<Game::FactoryConfig>();
}
