/*
 * Registers the shell's component types with the engine's registry and connects the toast display
 * to the game helper, all in one call made by the program's start-up code or whoever else owns
 * that step.
 */
#include "game/shell/ShellTypes.h"

#include "engine/ComponentRegistry.h"
#include "game/shell/FactoryPrefab.h"
#include "game/shell/FactorySound.h"
#include "game/shell/GameSingleton.h"
#include "game/shell/Pause.h"
#include "game/shell/Settings.h"
#include "game/shell/SettingsToggles.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIButtonAdInterstitial.h"
#include "game/shell/UIButtonSettings.h"
#include "game/shell/UIButtonSfx.h"
#include "game/shell/UINotificationText.h"
#include "game/shell/UITextLevel.h"

namespace Game {

// Register takes its type as a template argument, so a new shell component needs a line of its own
// here.
void RegisterShellTypes() {
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<FactorySound>();
    ComponentRegistry::Register<FactoryPrefab>();
    ComponentRegistry::Register<SoundManager>();
    ComponentRegistry::Register<UIButtonSfx>();
    ComponentRegistry::Register<SettingsToggle>();
    ComponentRegistry::Register<SettingsToggleMusic>();
    ComponentRegistry::Register<SettingsToggleSound>();
    ComponentRegistry::Register<SettingsToggleVibration>();
    ComponentRegistry::Register<SettingsToggleDataSharing>();
    ComponentRegistry::Register<Settings>();
    ComponentRegistry::Register<Pause>();
    ComponentRegistry::Register<UIButtonSettings>();
    ComponentRegistry::Register<UIButtonAdInterstitial>();
    ComponentRegistry::Register<UINotificationText>();
    ComponentRegistry::Register<UITextLevel>();
    ComponentRegistry::Register<GameSingleton>();
    // The declaration of ResourceManager comes in through one of the headers above.
    ComponentRegistry::Register<ResourceManager>();
    // Hands UINotificationText::Push to GameHelper, which lets other code raise toasts without
    // including the toast class.
    UINotificationText::InstallAsToastPusher();
}

}  // namespace Game
