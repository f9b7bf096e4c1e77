#pragma once

#include <stdexcept>
#include <string>

#include "engine/Object.h"
#include "engine/SettingsAsset.h"

namespace Korvel {

// The SDK's settings asset is missing from the built-in resources.
class KorvelConfigMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SDK's settings, authored as the built-in resource
// "KorvelSdk/Korvel.KorvelConfig" ({"type": "Korvel.KorvelConfig", "fields": {...}}).
// Defaults let the game start and play offline apart from one thing: start-up
// needs an attribution token, which is a setting of the shipped asset and never
// a value in code.
class KorvelConfig : public Engine::SettingsAsset {
    ENGINE_SETTINGS_ASSET(Korvel.KorvelConfig)

public:
    static constexpr const char* s_rootFolderName = "KorvelSdk";

    // App token of the HTTP log service. "vuzo" is the service's debug token:
    // with it the log client writes its debug lines.
    std::string appToken = "vuzo";
    // No advertisement is ever shown; interstitials and rewarded ads complete at
    // once as if shown.
    bool freeAds = false;

    // Ad units of a second ad network; nothing reads them.
    std::string admobBanner, admobBannerCollapsible, admobInterstitial, admobNative, admobRewarded, admobAppOpen;
    std::string admobBannerIos, admobBannerCollapsibleIos, admobInterstitialIos, admobNativeIos, admobRewardedIos,
        admobAppOpenIos;
    bool admobTestAdsOnDevelopmentBuild = false;

    // Key of the ad-mediation SDK; that SDK reads its key from its own settings.
    std::string maxSdkKey;
    // Ad units of the ad-mediation adapter; an empty id switches that kind off.
    std::string maxBanner = "local-banner";
    std::string maxInterstitial = "local-interstitial";
    std::string maxRewarded = "local-rewarded";
    std::string maxMREC = "local-mrec";
    std::string maxAppOpen = "local-app-open";
    // Units for another platform or layout; nothing reads them.
    std::string maxBannerIos, maxInterstitialIos, maxRewardedIos, maxMRECIos, maxAppOpenIos, maxBannerBottom,
        maxBannerBottomIos;
    // A third ad network; nothing reads them.
    std::string ironKey, ironRewarded;

    // App token of the attribution SDK. Start-up stops without it.
    std::string adjustAppToken;

    // Where remote configuration is read from: a JSON file of key -> value
    // (relative paths in the data folder) or an http:// address. Empty keeps
    // the analytics stand-in's own setting (none by default: the built-in
    // pacing stays). The log service's address is KorvelLogConfig's baseUrl.
    std::string remoteConfigSource;

    // The asset, loaded on first use and kept; nullptr while the resource is
    // missing (looked for again on the next call). A malformed asset (a field
    // of the wrong type, say) throws Engine::ContentError naming the file and
    // the field, which ends the run with exit status 1.
    static KorvelConfig* CONFIG();
    // CONFIG(), or KorvelConfigMissing naming the resource.
    static KorvelConfig& Require();
    static void Init() {}
    // "KorvelSdk/Korvel.KorvelConfig".
    static std::string ResourcePath();

    void BindFields(Engine::FieldVisitor& v) override;

    // Tests: forget the loaded asset.
    static void ResetForTests();

private:
    static inline Engine::Handle<KorvelConfig> s_config;
};

}  // namespace Korvel
