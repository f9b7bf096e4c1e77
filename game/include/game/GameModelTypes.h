#pragma once

// Registers the game model's content types (CharacterManager,
// Game.FactoryConfig) with Engine::ComponentRegistry. Call once at start-up,
// before loading content; calling again does nothing.
void RegisterGameModelTypes();
