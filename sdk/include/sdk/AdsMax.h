#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Listener.h"
#include "engine/Subscription.h"
#include "platform/AdNetwork.h"
#include "sdk/IAdsManager.h"
#include "tween/Handle.h"

namespace Korvel {

// The ad provider over the ad-mediation SDK: keeps one interstitial, one
// rewarded and one app-open ad loaded, retries failed loads with a back-off in
// real time, owns the banner and MREC views and reports every paid impression
// to the analytics and attribution services. The mediation SDK calls the
// handlers below on the main thread.
class AdsMax : public IAdsManager {
public:
    static constexpr const char* EVENT_AD_IMPRESSION = "ad_impression";
    static constexpr const char* AD_PLATFORM = "AppLovin";
    static constexpr const char* REVENUE_SOURCE = "applovin_max_sdk";
    static constexpr const char* CURRENCY = "USD";
    static constexpr int MAX_RETRY_EXPONENT = 6;

    // Ad-unit ids; an empty one switches that kind of ad off.
    struct AdUnits {
        std::string interstitial, rewarded, banner, mrec, appOpen;
    };

    // Units from the SDK settings asset (KorvelConfig; throws when it is missing).
    AdsMax();
    explicit AdsMax(AdUnits units);
    ~AdsMax() override;
    AdsMax(const AdsMax&) = delete;
    AdsMax& operator=(const AdsMax&) = delete;

    void ShowInterstitial(std::function<void()> onClosed) override;
    bool IsInterstitialReady() override;
    void ShowRewarded(std::function<void(bool)> onRewarded) override;
    bool IsRewardedReady() override;
    void ShowAppOpen(std::function<void()> onClosed) override;
    void ShowBanner() override;
    void HideBanner() override;
    void ReloadBanner() override;
    void ShowMREC(AdsViewPosition position) override;
    void HideMREC() override;
    bool IsShowingFullScreen() override;

    void LoadInterstitial();
    void LoadRewarded();
    void LoadAppOpen();

    void InitializeInterstitial();
    void InitializeRewarded();
    void InitializeBanner();
    void InitializeAppOpen();
    void InitializeMRec();

    // Mediation SDK handlers.
    void Interstitial_OnAdLoaded(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void Interstitial_OnAdLoadFailed(const std::string& adUnitId, const Platform::AdError& error);
    void Interstitial_OnAdDisplayFailed(const std::string& adUnitId, const Platform::AdError& error,
                                        const Platform::AdInfo& adInfo);
    void Interstitial_OnAdHidden(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void Rewarded_OnAdLoaded(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void Rewarded_OnAdLoadFailed(const std::string& adUnitId, const Platform::AdError& error);
    void Rewarded_OnAdDisplayFailed(const std::string& adUnitId, const Platform::AdError& error,
                                    const Platform::AdInfo& adInfo);
    void Rewarded_OnAdDisplayed(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void Rewarded_OnAdClicked(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void Rewarded_OnAdHidden(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void Rewarded_OnAdReceivedReward(const std::string& adUnitId, const Platform::AdReward& reward,
                                     const Platform::AdInfo& adInfo);
    void Banner_OnAdLoaded(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void Banner_OnAdLoadFailed(const std::string& adUnitId, const Platform::AdError& error);
    void Banner_OnAdClicked(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void MRec_OnAdLoadedEvent(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void MRec_OnAdLoadFailedEvent(const std::string& adUnitId, const Platform::AdError& error);
    void AppOpen_OnAdLoadedEvent(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void AppOpen_OnAdHiddenEvent(const std::string& adUnitId, const Platform::AdInfo& adInfo);
    void AppOpen_OnAdDisplayFailedEvent(const std::string& adUnitId, const Platform::AdError& error,
                                        const Platform::AdInfo& adInfo);
    void MaxSDK_OnAdRevenuePaidEvent(const std::string& adUnitId, const Platform::AdInfo& adInfo);

    // The stored close callbacks. A show replaces them with its own; these add
    // to or remove from what is stored.
    void AddInterstitialClosed(const Engine::Listener<>& listener);
    void RemoveInterstitialClosed(const Engine::Listener<>& listener);
    void AddRewarded(const Engine::Listener<bool>& listener);
    void RemoveRewarded(const Engine::Listener<bool>& listener);
    void AddAppOpenClosed(const Engine::Listener<>& listener);
    void RemoveAppOpenClosed(const Engine::Listener<>& listener);

    // Seconds before the next load after `attempt` failures in a row: 2^min(6, attempt).
    static float RetryDelaySeconds(int attempt);

    int interstitialRetryAttempt() const { return _interstitialRetryAttempt; }
    int rewardedRetryAttempt() const { return _rewardedRetryAttempt; }
    const AdUnits& units() const { return _units; }

private:
    using Info = Engine::Listener<const std::string&, const Platform::AdInfo&>;
    using Revenue = Info;
    using Failure = Engine::Listener<const std::string&, const Platform::AdError&>;
    using DisplayFailure = Engine::Listener<const std::string&, const Platform::AdError&, const Platform::AdInfo&>;
    using RewardListener = Engine::Listener<const std::string&, const Platform::AdReward&, const Platform::AdInfo&>;

    void MaxSdk_OnSdkInitializedEvent();
    // Retries are scheduled on the real clock so that a paused game (time scale 0) still reloads.
    void ScheduleRetry(Tween::Handle& tween, int attempt, void (AdsMax::*load)());
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);

    int _interstitialRetryAttempt = 0;
    int _rewardedRetryAttempt = 0;
    bool _isRewarded = false;
    Tween::Handle _tweenInterstitial;
    Tween::Handle _tweenRewardedVideo;
    std::vector<Engine::Listener<>> _eventInterstitialClosed;
    std::vector<Engine::Listener<bool>> _eventRewarded;
    std::vector<Engine::Listener<>> _eventAppOpenClosed;

    AdUnits _units;
    bool _initialized = false;  // handlers attached after the SDK reported initialised
    // Every handler this adapter attached to the mediation SDK's events.
    std::vector<Engine::Subscription> _subscriptions;
};

}  // namespace Korvel
