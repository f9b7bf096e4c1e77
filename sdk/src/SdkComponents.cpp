/*
 * Registers the SDK's component types with the engine's ComponentRegistry in one call; a component
 * type added to the SDK needs its own line in this function to be registered along with the
 * others.
 */
#include "sdk/SdkComponents.h"

#include "engine/ComponentRegistry.h"
#include "sdk/AdjustLogger.h"
#include "sdk/FirebaseLogger.h"
#include "sdk/KorvelConfig.h"
#include "sdk/KorvelLogger.h"
#include "sdk/KorvelSdkLog.h"
#include "sdk/SceneManager.h"
#include "sdk/SplashScene.h"

namespace Korvel {

void RegisterSdkComponents() {
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<KorvelConfig>();
    ComponentRegistry::Register<SplashScene>();
    ComponentRegistry::Register<SceneManager>();
    ComponentRegistry::Register<KorvelSdkLog>();
    ComponentRegistry::Register<KorvelLogger>();
    ComponentRegistry::Register<FirebaseLogger>();
    ComponentRegistry::Register<AdjustLogger>();
}

}  // namespace Korvel
