#include "platform/StandInSettings.h"

#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"

namespace Platform {

const StandInSettings* StandInSettings::Find() {
    // Registered here rather than by the program so that the stand-ins need no
    // start-up call of their own; registering again is harmless.
    Engine::ComponentRegistry::Register<StandInSettings>();
    return Engine::Resources::Load<StandInSettings>(RESOURCE_PATH);
}

}  // namespace Platform
