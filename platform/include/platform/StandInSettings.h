#pragma once

#include "engine/SettingsAsset.h"
#include "platform/AdNetworkSettings.h"
#include "platform/AnalyticsSettings.h"
#include "platform/AttributionSettings.h"

namespace Platform {

// The stand-ins' behaviour as one settings asset, the built-in resource
// "Platform/Platform.StandInSettings":
//   {"type": "Platform.StandInSettings",
//    "fields": {"adNetwork": {...}, "analytics": {...}, "attribution": {...}}}
// Every field is optional; without the asset the defaults apply.
class StandInSettings : public Engine::SettingsAsset {
    ENGINE_SETTINGS_ASSET(Platform.StandInSettings)

public:
    static constexpr const char* RESOURCE_PATH = "Platform/Platform.StandInSettings";

    AdNetworkSettings adNetwork;
    AnalyticsSettings analytics;
    AttributionSettings attribution;

    void BindFields(Engine::FieldVisitor& v) override {
        v.Field("adNetwork", adNetwork);
        v.Field("analytics", analytics);
        v.Field("attribution", attribution);
    }

    // The asset when the content has one, else nullptr (main thread).
    static const StandInSettings* Find();
};

}  // namespace Platform
