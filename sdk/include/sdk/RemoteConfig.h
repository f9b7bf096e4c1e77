#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "sdk/AdsConfig.h"

namespace Korvel {

// The remote configuration record. The remote keys are the field names;
// adsConfig and setBlockAds are decoded from their text fields by DecodeData,
// never read from remote. Main thread only.
class RemoteConfig {
public:
    // The record in force: a default one until remote configuration arrives,
    // then replaced whole on each remote load.
    static inline std::shared_ptr<RemoteConfig> CONFIG = std::make_shared<RemoteConfig>();

    // Above 0: interstitials and banners are off once the app's version number reaches it.
    int32_t upAppVersion = -1;
    // JSON text of an AdsConfig.
    std::string adsConfigStr;
    // Missing when adsConfigStr was the JSON null.
    std::optional<AdsConfig> adsConfig = AdsConfig{};
    // Comma-separated placements whose ads are blocked.
    std::string blockAdsStr = "test1,test2";
    std::set<std::string> setBlockAds;
    // Version of the remote item lock list.
    int32_t itemAdsConfigVersion = 0;

    bool IsBlockAds(std::string_view placment) const;
    void Init() {}

    // Decodes adsConfigStr and blockAdsStr; an empty text leaves its decoded
    // field as it is. A malformed text is logged as an error and its decoded
    // field falls back to `previous`'s (the configuration in force before this
    // record), or to a fresh record's default without one.
    void DecodeData();
    void DecodeData(const RemoteConfig& previous);

    bool IsShowAppOpenFirst() const;
    float GetTimeStartToShowBanner() const;
    float GetTimeStartToShowMREC() const;
    float GetTimeStartToShowAppOpen() const;
    float GetTimeBetweenShowBannerCollapsible() const;
    // First tier threshold (60 without a configuration).
    float GetTimeStartToShowInterstitial() const;
    // The gap of the highest tier whose threshold the install age exceeds (60 below every tier).
    float GetTimeBetweenShowInterstitial() const;
    bool IsUpAppVersion() const;

    // Reads a record from a JSON object of remote values (texts or JSON values
    // converted to the field's type); keys that are not fields are ignored.
    // Throws std::runtime_error naming the key when a value does not convert.
    static RemoteConfig FromJson(std::string_view text);
    std::string ToJson() const;

    // Install age in whole seconds: now minus the first-open time.
    static float InstallAge();
};

}  // namespace Korvel
