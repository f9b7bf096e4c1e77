#pragma once

#include <string>

#include "engine/SettingsAsset.h"

namespace Korvel {

// Settings of the session and leaderboard client and of its enciphered
// preferences. Loaded from the built-in resource RESOURCE_PATH; without the
// file the defaults below apply, which point at a session_server started
// beside the game on its default port.
//
// File: content/resources/KorvelSdk/Korvel.SessionConfig.json
//   {"type": "Korvel.SessionConfig", "fields": {"serverAddress": "http://127.0.0.1:8710"}}
class SessionConfig : public Engine::SettingsAsset {
    ENGINE_SETTINGS_ASSET(Korvel.SessionConfig)

    static constexpr const char* RESOURCE_PATH = "KorvelSdk/Korvel.SessionConfig";
    static constexpr const char* DEFAULT_SERVER_ADDRESS = "http://127.0.0.1:8710";

    // http, https, ws or wss URL of the service; empty: no socket client at all.
    std::string serverAddress = DEFAULT_SERVER_ADDRESS;
    // PEM file of extra certificate authorities trusted beside the system's
    // (a private service, tests). Peers are always verified.
    std::string caFile;
    // Key text of the enciphered preferences; empty keeps the built-in one.
    std::string prefKey;

    void BindFields(Engine::FieldVisitor& visitor) override;

    // The loaded asset, or nullptr when there is none.
    static const SessionConfig* Load();
};

}  // namespace Korvel
