#pragma once

// Registers the tray's content types (ButtonCharacter, Drag, UIGameplay,
// HandTut) with Engine::ComponentRegistry. Call once at start-up, before
// loading content; calling again does nothing.
void RegisterTrayTypes();
