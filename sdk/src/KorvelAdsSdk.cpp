/*
 * Decides whether an ad may be shown and passes the request to the ads manager. The checks draw on
 * the SDK settings, the remote configuration, the install age and the time since the last
 * full-screen ad. Interstitials, rewarded ads and app-open ads share s_lastTimeShowInter, written
 * when an ad starts and again when it ends, so each kind delays later interstitials and app-open
 * ads. InitAds has to run first; without a manager the requests are declined and their callbacks
 * still run.
 */
#include "sdk/KorvelAdsSdk.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "sdk/AdsMax.h"
#include "sdk/KorvelAppOpenManager.h"
#include "sdk/KorvelConfig.h"
#include "sdk/KorvelSdk.h"
#include "sdk/RemoteConfig.h"

namespace Korvel {

namespace {

std::function<std::unique_ptr<IAdsManager>()> s_factory;

float GameTime() { return static_cast<float>(Engine::Time::time()); }

// Shortest text that reads back as the same float, for log lines: 12.5 gives "12.5".
std::string FloatText(float f) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(f);
}

}  // namespace

void KorvelAdsSdk::InitAds() {
    // Zero makes the interstitial gap count from the start of game time, so the first interstitial
    // waits for it as well.
    s_lastTimeShowInter = 0;
    s_adsManager = s_factory ? s_factory() : std::make_unique<AdsMax>();
    Engine::SceneObject::Create("KorvelAppOpen")->AddComponent<KorvelAppOpenManager>();
}

// Throws KorvelConfigMissing when the settings asset is absent, and so does every check or show
// call that reaches it.
bool KorvelAdsSdk::FreeAds() { return KorvelConfig::Require().freeAds; }

bool KorvelAdsSdk::IsInterstitialOKToShow() {
    const RemoteConfig& config = *RemoteConfig::CONFIG;
    if (s_isRemoveAds || config.IsUpAppVersion()) return false;
    // An install younger than the configured start time gets no interstitials; an age equal to it
    // is enough.
    if (config.GetTimeStartToShowInterstitial() > RemoteConfig::InstallAge()) return false;
    float d = GameTime() - s_lastTimeShowInter;
    // With a gap of 30 and 12.5 seconds passed, 30 > 12.5 holds and the ad is held back; at
    // exactly 30 it may show.
    if (!(config.GetTimeBetweenShowInterstitial() > d)) return true;
    Engine::Log::Debug("Interstitial not show: Time diff to last interstitial show time is not enough " + FloatText(d) +
                       "s");
    return false;
}

// Knows no placement, so a true result does not promise that ShowInterstitial will show one: a
// blocked placement is turned down there.
bool KorvelAdsSdk::CheckNeedShowInterstitial() {
    return !FreeAds() && IsInterstitialOKToShow() && !s_isRemoveAds && s_adsManager &&
           s_adsManager->IsInterstitialReady();
}

bool KorvelAdsSdk::ShowInterstitial(const std::string& placement, const KeyValues& parameters) {
    return ShowInterstitial(nullptr, placement, parameters);
}

// onClosed runs once on each path: at once when no ad is shown, otherwise from the manager's
// callback. With freeAds the result is true although nothing was shown; false means the ad was
// declined.
bool KorvelAdsSdk::ShowInterstitial(std::function<void()> onClosed, const std::string& placement,
                                    const KeyValues& parameters) {
    if (FreeAds()) {
        if (onClosed) onClosed();
        return true;
    }
    if (IsInterstitialOKToShow() && s_adsManager && s_adsManager->IsInterstitialReady() && !IsBlockAds(placement)) {
        KorvelSdk::LogAds(GameLoggerAdsType::INTERSTITIAL, GameLoggerAdsState::SHOW, placement, parameters);
        // Stamped at the start so checks made while the ad is up already see it; the callback
        // stamps again, so the gap counts from closing.
        s_lastTimeShowInter = GameTime();
        Engine::Log::Debug("Show Interstitial");
        // The callback owns copies of the placement and parameters, because the caller's
        // references may be gone by the time the ad closes.
        s_adsManager->ShowInterstitial([onClosed = std::move(onClosed), placement, parameters] {
            if (onClosed) onClosed();
            KorvelSdk::LogAds(GameLoggerAdsType::INTERSTITIAL, GameLoggerAdsState::COMPLETE, placement, parameters);
            s_lastTimeShowInter = GameTime();
        });
        return true;
    }
    if (onClosed) onClosed();
    return false;
}

void KorvelAdsSdk::ShowRewarded(std::function<void(bool)> onReward, const std::string& placement,
                                const KeyValues& parameters) {
    // A free-ads build or a blocked placement still pays the reward, unlike an interstitial, where
    // blocking only drops the ad.
    if (GrantsRewardWithoutAd(placement)) {
        if (onReward) onReward(true);
        return;
    }
    if (s_adsManager && s_adsManager->IsRewardedReady()) {
        KorvelSdk::LogAds(GameLoggerAdsType::REWARDED, GameLoggerAdsState::SHOW, placement, parameters);
        // A rewarded ad pushes back the next interstitial too.
        s_lastTimeShowInter = GameTime();
        Engine::Log::Debug("Show Rewarded");
        s_adsManager->ShowRewarded([onReward = std::move(onReward), placement, parameters](bool success) {
            // The outcome is logged before the game's callback, so a nested LogAds call from the
            // game comes after it.
            KorvelSdk::LogAds(GameLoggerAdsType::REWARDED,
                              success ? GameLoggerAdsState::COMPLETE : GameLoggerAdsState::FAIL, placement, parameters);
            if (onReward) onReward(success);
            s_lastTimeShowInter = GameTime();
        });
        return;
    }
    // No ad was ready, so the game hears false and no reward is due.
    if (onReward) onReward(false);
}

// actionComplete may be empty. When given, it runs whether the ad is shown or skipped, so a caller
// can continue its flow from it.
void KorvelAdsSdk::ShowAppOpen(std::function<void()> actionComplete) {
    if (RemoteConfig::CONFIG->GetTimeStartToShowAppOpen() > RemoteConfig::InstallAge()) {
        if (actionComplete) actionComplete();
        return;
    }
    float difference = GameTime() - s_lastTimeShowInter;
    // The gap is enforced only once the last stamp is later than APP_OPEN_GAP_FROM; with a stamp
    // still at 0 from InitAds, a gap threshold of zero or more does not hold the ad back.
    if (s_lastTimeShowInter > APP_OPEN_GAP_FROM && difference < APP_OPEN_GAP_SECONDS) {
        Engine::Log::Debug("AppOpen not show: Time diff to last interstitial show time is not enough " +
                           FloatText(difference) + "s");
        if (actionComplete) actionComplete();
        return;
    }
    if (!s_adsManager) {
        if (actionComplete) actionComplete();
        return;
    }
    s_lastTimeShowInter = GameTime();
    s_adsManager->ShowAppOpen([actionComplete = std::move(actionComplete)] {
        if (actionComplete) actionComplete();
        s_lastTimeShowInter = GameTime();
    });
}

bool KorvelAdsSdk::GrantsRewardWithoutAd(const std::string& placement) { return FreeAds() || IsBlockAds(placement); }

bool KorvelAdsSdk::IsRewardedReady() { return s_adsManager && s_adsManager->IsRewardedReady(); }

bool KorvelAdsSdk::IsShowingFullScreenAd() { return s_adsManager && s_adsManager->IsShowingFullScreen(); }

bool KorvelAdsSdk::IsInterstitialReady() { return s_adsManager && s_adsManager->IsInterstitialReady(); }

bool KorvelAdsSdk::IsBlockAds(const std::string& placement) { return RemoteConfig::CONFIG->IsBlockAds(placement); }

// Same removal, version and age rules as interstitials, but no time gap.
bool KorvelAdsSdk::IsBannerOKToShow() {
    const RemoteConfig& config = *RemoteConfig::CONFIG;
    if (s_isRemoveAds || config.IsUpAppVersion()) return false;
    return !(config.GetTimeStartToShowBanner() > RemoteConfig::InstallAge());
}

void KorvelAdsSdk::ShowBanner() {
    if (!IsBannerOKToShow()) return;
    Engine::Log::Debug("Show Banner");
    if (s_adsManager) s_adsManager->ShowBanner();
}

void KorvelAdsSdk::HideBanner() {
    if (s_adsManager) s_adsManager->HideBanner();
}

void KorvelAdsSdk::ReloadBanner() {
    if (s_adsManager) s_adsManager->ReloadBanner();
}

// Uses its own start age and, unlike banners, does not look at the app version.
bool KorvelAdsSdk::IsMRECOKToShow() {
    if (s_isRemoveAds) return false;
    return !(RemoteConfig::CONFIG->GetTimeStartToShowMREC() > RemoteConfig::InstallAge());
}

bool KorvelAdsSdk::ShowMREC(const std::string& placement, AdsViewPosition position) {
    // The settings, placement and age are checked first; true means the request reached the
    // manager.
    if (FreeAds() || IsBlockAds(placement) || !IsMRECOKToShow() || !s_adsManager) return false;
    s_adsManager->ShowMREC(position);
    return true;
}

void KorvelAdsSdk::HideMREC() {
    if (s_adsManager) s_adsManager->HideMREC();
}

// Takes effect at the next InitAds; SetAdsManagerForTests swaps the manager at once.
void KorvelAdsSdk::SetAdsManagerFactoryForTests(std::function<std::unique_ptr<IAdsManager>()> factory) {
    s_factory = std::move(factory);
}

void KorvelAdsSdk::SetAdsManagerForTests(std::unique_ptr<IAdsManager> manager) { s_adsManager = std::move(manager); }

void KorvelAdsSdk::ResetForTests() {
    s_adsManager.reset();
    s_lastTimeShowInter = 0;
    s_isRemoveAds = false;
    s_factory = nullptr;
}

}  // namespace Korvel
