/*
 * Owns the shared attribution client, created on first use, and starts it with the app token from
 * the configuration.
 */
#include "sdk/AdjustManager.h"

#include "SharingGate.h"
#include "engine/Log.h"
#include "sdk/KorvelConfig.h"

namespace Korvel {

namespace {
std::shared_ptr<IAttributionClient> s_client;
}

std::shared_ptr<IAttributionClient> AdjustManager::client() {
    // A null result is not remembered, so the next call asks the platform again.
    if (!s_client) s_client = MakePlatformAttributionClient();
    return s_client;
}

void AdjustManager::SetClientForTests(std::shared_ptr<IAttributionClient> client) { s_client = std::move(client); }

void AdjustManager::Init() {
    Engine::Log::Debug("AdjustManager Init");
    KorvelConfig* config = KorvelConfig::CONFIG();
    if (!config) return;
    // A missing configuration skips the start quietly, but a configuration with an empty token is
    // an error for the caller.
    if (config->adjustAppToken.empty()) throw SdkConfigError(MISSING_TOKEN_ERROR);
    Platform::AttributionConfig start;
    start.appToken = config->adjustAppToken;
    start.environment = Platform::AttributionEnvironment::Production;
    start.logLevel = Platform::AttributionLogLevel::Suppress;
    // Starting the attribution SDK already reports the install, so it waits for a yes too.
    if (auto attribution = client()) SharingGate::Send([attribution, start] { attribution->Start(start); });
}

}  // namespace Korvel
