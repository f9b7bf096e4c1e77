#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvel {

// Pacing numbers of the ads facade, carried as JSON text in the remote value
// "adsConfigStr"; the JSON names are the field names. A list may be missing
// (JSON null); the getters of RemoteConfig then answer their defaults.
struct AdsConfig {
    float timeStartToShowBanner = 0;
    float timeStartToShowMREC = 0;
    float timeStartToShowAppOpen = 0;
    float levelStartToShowBanner = 0;
    float levelStartToShowAppOpen = 0;
    bool showAppOpenFirst = false;
    float timeBetweenShowBannerCollapsible = 30;
    // Minimum gap (game time) between full-screen ads, one per tier.
    std::optional<std::vector<float>> listTimeBetweenShowInterstitial = std::vector<float>{40, 22};
    // Tier thresholds in seconds of install age; the first is also the age
    // before which no interstitial shows.
    std::optional<std::vector<float>> listTimeStartToShowInterstitial = std::vector<float>{60, 300};

    // Reads JSON text; fields it does not name keep their defaults, unknown
    // names are ignored, numbers may also come as numeric text. The JSON null
    // gives nullopt (no record). Throws std::runtime_error for text that is not
    // JSON, not an object, or holds a value of the wrong kind.
    static std::optional<AdsConfig> FromJson(std::string_view text);
    std::string ToJson() const;

    bool operator==(const AdsConfig&) const = default;
};

}  // namespace Korvel
