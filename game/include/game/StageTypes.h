#pragma once

// Registers the stage's content types (GameManager, Character, GroupButton)
// with Engine::ComponentRegistry. Call once at start-up, before loading
// content; calling again does nothing.
void RegisterStageTypes();
