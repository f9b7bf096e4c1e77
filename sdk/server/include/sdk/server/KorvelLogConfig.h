#pragma once

#include <string>

#include "engine/SettingsAsset.h"

namespace Korvel {

// Where the HTTP log client sends its calls. Loaded from the built-in resource
// RESOURCE_PATH; without the file the defaults below apply, which point at a
// log_server started beside the game on its default port (offline, the client
// just keeps its calls queued and retries the session start).
//
// File: content/resources/KorvelSdk/Korvel.KorvelLogConfig.json
//   {"type": "Korvel.KorvelLogConfig", "fields": {"baseUrl": "http://127.0.0.1:8700", "requestTimeout": 10}}
class KorvelLogConfig : public Engine::SettingsAsset {
    ENGINE_SETTINGS_ASSET(Korvel.KorvelLogConfig)

    static constexpr const char* RESOURCE_PATH = "KorvelSdk/Korvel.KorvelLogConfig";
    static constexpr const char* DEFAULT_BASE_URL = "http://127.0.0.1:8700";
    static constexpr int DEFAULT_REQUEST_TIMEOUT = 10;

    // Prefix of every request URL, without a trailing slash.
    std::string baseUrl = DEFAULT_BASE_URL;
    // Whole-request limit in seconds (0: none); a call that runs out counts as failed.
    int requestTimeout = DEFAULT_REQUEST_TIMEOUT;

    void BindFields(Engine::FieldVisitor& visitor) override;

    // The loaded asset, or nullptr when there is none (then the defaults
    // above apply). Registers the type first, so callers need no set-up.
    static const KorvelLogConfig* Load();
};

}  // namespace Korvel
