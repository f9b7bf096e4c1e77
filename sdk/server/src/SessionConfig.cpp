/*
 * Binds the connection settings to their asset field names and loads that asset.
 */
#include "sdk/server/SessionConfig.h"

#include "engine/ComponentRegistry.h"
#include "engine/FieldVisitor.h"
#include "engine/Resources.h"

namespace Korvel {

void SessionConfig::BindFields(Engine::FieldVisitor& visitor) {
    SettingsAsset::BindFields(visitor);
    visitor.Field("serverAddress", serverAddress);
    visitor.Field("caFile", caFile);
    visitor.Field("prefKey", prefKey);
}

const SessionConfig* SessionConfig::Load() {
    // Registration comes before the load, so the type is known when the asset is read. Callers
    // must handle a null result.
    Engine::ComponentRegistry::Register<SessionConfig>();
    return Engine::Resources::Load<SessionConfig>(RESOURCE_PATH);
}

}  // namespace Korvel
