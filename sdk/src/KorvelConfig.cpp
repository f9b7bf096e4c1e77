/*
 * Loads the SDK settings asset on first use and keeps it for the rest of the run. CONFIG may
 * return null when the asset is absent, while Require turns that into an exception, so callers
 * choose by whether they can go on without settings. BindFields ties the names in the asset to the
 * members.
 */
#include "sdk/KorvelConfig.h"

#include "engine/FieldVisitor.h"
#include "engine/Resources.h"

namespace Korvel {

// Folder and type name joined with a slash; the asset must be stored under exactly this path.
std::string KorvelConfig::ResourcePath() { return std::string(s_rootFolderName) + "/" + TYPE_NAME; }

// The pointer belongs to s_config, so callers must not delete it or keep it past ResetForTests. A
// null load is not cached, so the next call tries again.
KorvelConfig* KorvelConfig::CONFIG() {
    // A malformed asset throws ContentError: the SDK cannot run on half its
    // settings, and the run ends naming the file and the field.
    if (!s_config) s_config = Engine::Resources::LoadChecked<KorvelConfig>(ResourcePath());
    return s_config.get();
}

KorvelConfig& KorvelConfig::Require() {
    KorvelConfig* config = CONFIG();
    if (!config) throw KorvelConfigMissing("the SDK settings asset " + ResourcePath() + " is missing");
    return *config;
}

void KorvelConfig::ResetForTests() { s_config.Reset(); }

// The quoted names are the keys looked up in the asset; renaming one disconnects existing assets
// from its member. The base class binds its own fields first.
void KorvelConfig::BindFields(Engine::FieldVisitor& v) {
    SettingsAsset::BindFields(v);
    v.Field("appToken", appToken);
    v.Field("freeAds", freeAds);
    v.Field("admobBanner", admobBanner);
    v.Field("admobBannerCollapsible", admobBannerCollapsible);
    v.Field("admobInterstitial", admobInterstitial);
    v.Field("admobNative", admobNative);
    v.Field("admobRewarded", admobRewarded);
    v.Field("admobAppOpen", admobAppOpen);
    v.Field("admobBannerIos", admobBannerIos);
    v.Field("admobBannerCollapsibleIos", admobBannerCollapsibleIos);
    v.Field("admobInterstitialIos", admobInterstitialIos);
    v.Field("admobNativeIos", admobNativeIos);
    v.Field("admobRewardedIos", admobRewardedIos);
    v.Field("admobAppOpenIos", admobAppOpenIos);
    v.Field("admobTestAdsOnDevelopmentBuild", admobTestAdsOnDevelopmentBuild);
    v.Field("maxSdkKey", maxSdkKey);
    v.Field("maxBanner", maxBanner);
    v.Field("maxInterstitial", maxInterstitial);
    v.Field("maxRewarded", maxRewarded);
    v.Field("maxMREC", maxMREC);
    v.Field("maxAppOpen", maxAppOpen);
    v.Field("maxBannerIos", maxBannerIos);
    v.Field("maxInterstitialIos", maxInterstitialIos);
    v.Field("maxRewardedIos", maxRewardedIos);
    v.Field("maxMRECIos", maxMRECIos);
    v.Field("maxAppOpenIos", maxAppOpenIos);
    v.Field("maxBannerBottom", maxBannerBottom);
    v.Field("maxBannerBottomIos", maxBannerBottomIos);
    v.Field("ironKey", ironKey);
    v.Field("ironRewarded", ironRewarded);
    v.Field("adjustAppToken", adjustAppToken);
    v.Field("remoteConfigSource", remoteConfigSource);
}

}  // namespace Korvel
