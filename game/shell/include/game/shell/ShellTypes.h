#pragma once

namespace Game {

// Registers the shell's content types (screens, switches, press sound, sound
// player, toast, settings assets, singletons) and makes GameHelper's toasts
// appear on screen. Calling it again does no harm.
void RegisterShellTypes();

}  // namespace Game
