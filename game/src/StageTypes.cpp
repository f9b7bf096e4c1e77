/*
 * Registers the component types of the stage, namely the manager, its characters and their button
 * panels, with the engine's component registry.
 */
#include "game/StageTypes.h"

#include "engine/ComponentRegistry.h"
#include "game/Character.h"
#include "game/GameManager.h"
#include "game/GroupButton.h"

void RegisterStageTypes() {
    Engine::ComponentRegistry::Register<GameManager>();
    Engine::ComponentRegistry::Register<Character>();
    Engine::ComponentRegistry::Register<GroupButton>();
}
