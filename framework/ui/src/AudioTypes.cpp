/*
 * Registers the audio config, manager, player and self-destruct types with the engine's component
 * registry, all in one call; a further type of this group joins by another line.
 */
#include "framework/ui/AudioTypes.h"

#include "engine/ComponentRegistry.h"
#include "framework/ui/AudioConfig.h"
#include "framework/ui/AudioManager.h"
#include "framework/ui/AudioScript.h"
#include "framework/ui/AutoDestructObject.h"

namespace Korvel::Framework {

void RegisterAudioTypes() {
    Engine::ComponentRegistry::Register<AudioConfig>();
    Engine::ComponentRegistry::Register<AudioManager>();
    Engine::ComponentRegistry::Register<AudioScript>();
    Engine::ComponentRegistry::Register<AutoDestructObject>();
}

}  // namespace Korvel::Framework
