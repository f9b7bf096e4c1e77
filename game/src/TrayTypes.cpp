#include "game/TrayTypes.h"

#include "engine/ComponentRegistry.h"
#include "game/ButtonCharacter.h"
#include "game/Drag.h"
#include "game/HandTut.h"
#include "game/UIGameplay.h"

void RegisterTrayTypes() {
    Engine::ComponentRegistry::Register<ButtonCharacter>();
    Engine::ComponentRegistry::Register<Drag>();
    Engine::ComponentRegistry::Register<UIGameplay>();
    Engine::ComponentRegistry::Register<HandTut>();
}
