#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sdk/IAdsManager.h"
#include "sdk/server/LogValue.h"

namespace Korvel {

// The game's one entry for advertisements. Decides whether an ad may show now
// (install age, game time since the last full-screen ad, the ads-removed switch,
// the remote block list and version rule, free ads), logs each show and its
// outcome, and hands the showing to the provider. Main thread only.
class KorvelAdsSdk {
public:
    // Minimum game time between a full-screen ad and an app-open ad, and the
    // recorded time at or below which that rule does not apply.
    static constexpr float APP_OPEN_GAP_SECONDS = 30;
    static constexpr float APP_OPEN_GAP_FROM = 15;

    // Creates the provider and the app-open trigger (scene object "KorvelAppOpen").
    static void InitAds();
    // Drops the provider, which cancels its pending reloads; afterwards every
    // show reports not shown, as before InitAds. Part of KorvelSdk::Shutdown.
    static void Shutdown() { s_adsManager.reset(); }
    static void SetRemoveAds(bool removeAds) { s_isRemoveAds = removeAds; }

    // `actionComplete` runs when no ad is shown or after the ad closes.
    static void ShowAppOpen(std::function<void()> actionComplete);
    static void ShowRewarded(std::function<void(bool)> onReward, const std::string& placement,
                             const KeyValues& parameters = {});
    static bool IsRewardedReady();
    // Whether ShowRewarded grants the reward at once without an ad: ads are
    // free, or the placement is blocked.
    static bool GrantsRewardWithoutAd(const std::string& placement);
    static bool CheckNeedShowInterstitial();
    static bool ShowInterstitial(const std::string& placement, const KeyValues& parameters = {});
    // True when an ad is shown or ads are free; `onClosed` runs either way.
    static bool ShowInterstitial(std::function<void()> onClosed, const std::string& placement,
                                 const KeyValues& parameters = {});
    static bool IsBlockAds(const std::string& placement);
    static bool IsBannerOKToShow();
    static bool IsInterstitialReady();
    // A full-screen ad of any kind is up (the game goes quiet under it).
    static bool IsShowingFullScreenAd();
    static void ShowBanner();
    static void HideBanner();
    static void ReloadBanner();
    static bool ShowMREC(const std::string& placement, AdsViewPosition position);
    static void HideMREC();
    static bool IsMRECOKToShow();

    static IAdsManager* adsManager() { return s_adsManager.get(); }
    static float lastTimeShowInter() { return s_lastTimeShowInter; }
    static bool isRemoveAds() { return s_isRemoveAds; }

    // Tests: the provider InitAds makes (empty: the ad-mediation adapter), a
    // provider set directly, and the static state back to the start.
    static void SetAdsManagerFactoryForTests(std::function<std::unique_ptr<IAdsManager>()> factory);
    static void SetAdsManagerForTests(std::unique_ptr<IAdsManager> manager);
    static void SetLastTimeShowInterForTests(float gameTime) { s_lastTimeShowInter = gameTime; }
    static void ResetForTests();

private:
    static bool IsInterstitialOKToShow();
    static bool FreeAds();

    static inline std::unique_ptr<IAdsManager> s_adsManager;
    static inline float s_lastTimeShowInter = 0;
    static inline bool s_isRemoveAds = false;
};

}  // namespace Korvel
