/*
 * Adds two settings to those the base asset binds, and loads the asset from a fixed resource path.
 */
#include "sdk/server/KorvelLogConfig.h"

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Resources.h"

namespace Korvel {

void KorvelLogConfig::BindFields(Engine::FieldVisitor& visitor) {
    SettingsAsset::BindFields(visitor);
    visitor.Field("baseUrl", baseUrl);
    visitor.Field("requestTimeout", requestTimeout);
}

const KorvelLogConfig* KorvelLogConfig::Load() {
    // Runs on each call, so the type is registered before the loader is asked for it.
    Engine::ComponentRegistry::Register<KorvelLogConfig>();
    return Engine::Resources::Load<KorvelLogConfig>(RESOURCE_PATH);
}

}  // namespace Korvel
