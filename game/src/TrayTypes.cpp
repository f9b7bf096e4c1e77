/*
 * Registers the component types of the sound tray with the engine's component registry: the
 * gameplay screen, its buttons and dragging, the tutorial hand, and the hints and labels that show
 * sound names.
 */
#include "game/TrayTypes.h"

#include "engine/ComponentRegistry.h"
#include "game/ButtonCharacter.h"
#include "game/ButtonRecord.h"
#include "game/Drag.h"
#include "game/HandTut.h"
#include "game/PanelSoundName.h"
#include "game/SoundNameHint.h"
#include "game/SoundNameLabel.h"
#include "game/UIGameplay.h"

void RegisterTrayTypes() {
    Engine::ComponentRegistry::Register<ButtonCharacter>();
    Engine::ComponentRegistry::Register<Drag>();
    Engine::ComponentRegistry::Register<UIGameplay>();
    Engine::ComponentRegistry::Register<HandTut>();
    Engine::ComponentRegistry::Register<ButtonRecord>();
    Engine::ComponentRegistry::Register<SoundNameHint>();
    Engine::ComponentRegistry::Register<SoundNameLabel>();
    Engine::ComponentRegistry::Register<PanelSoundName>();
}
